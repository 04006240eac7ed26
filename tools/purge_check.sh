#!/bin/sh
# Installs the Debian package into a scratch root with dpkg, sets up a game
# there as the manual shows (its settings, the timer and path enabled, a
# drop-in naming the player file, the nightly log), then purges the
# package: nothing of it may stay, and nothing else may go.
# Usage: tools/purge_check.sh DEB
set -eu
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "purge check: $*" >&2; exit 1; }
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log"
touch "$root/var/lib/dpkg/status"
dpkg_root() {
  dpkg --root="$root" --force-script-chrootless --force-depends \
    --force-not-root --log=/dev/null "$@" >/dev/null 2>"$root/dpkg.err" ||
    { cat "$root/dpkg.err" >&2; fail "dpkg $*"; }
}
dpkg_root -i "$deb"
for file in usr/bin/quorl-bulletin etc/logrotate.d/quorl-bulletin \
  usr/lib/systemd/system/quorl-bulletin@.timer; do
  [ -e "$root/$file" ] || fail "not installed: /$file"
done
# What a sysop's set-up makes, as the manual shows it.
mkdir -p "$root/etc/quorl-bulletin" \
  "$root/etc/systemd/system/timers.target.wants" \
  "$root/etc/systemd/system/paths.target.wants" \
  "$root/etc/systemd/system/quorl-bulletin@mygame.path.d"
cp "$root/usr/share/doc/quorl-bulletin/examples/game.conf" "$root/etc/quorl-bulletin/mygame.conf"
ln -s /usr/lib/systemd/system/quorl-bulletin@.timer \
  "$root/etc/systemd/system/timers.target.wants/quorl-bulletin@mygame.timer"
ln -s /usr/lib/systemd/system/quorl-bulletin@.path \
  "$root/etc/systemd/system/paths.target.wants/quorl-bulletin@mygame.path"
printf '[Path]\nPathChanged=/srv/PLAYER.DAT\n' \
  >"$root/etc/systemd/system/quorl-bulletin@mygame.path.d/override.conf"
echo "2026-12-13 04:15:00 +0100 quorl-bulletin 1.2.0 in /srv as bbs" >"$root/var/log/quorl-bulletin.log"
echo "old" >"$root/var/log/quorl-bulletin.log.1"
# Another program's, which must stay.
ln -s /usr/lib/systemd/system/other.timer "$root/etc/systemd/system/timers.target.wants/other.timer"
echo "another log" >"$root/var/log/other.log"

dpkg_root --remove quorl-bulletin
[ -e "$root/usr/bin/quorl-bulletin" ] && fail "remove left the program"
[ -e "$root/etc/quorl-bulletin/mygame.conf" ] || fail "remove took the game's settings"
dpkg_root --purge quorl-bulletin
left=$(cd "$root" && find etc var/log usr -name '*quorl-bulletin*' 2>/dev/null || true)
[ -z "$left" ] || fail "purge left: $left"
[ -L "$root/etc/systemd/system/timers.target.wants/other.timer" ] || fail "purge took another program's timer"
[ -f "$root/var/log/other.log" ] || fail "purge took another program's log"
echo "purge removes the games' settings, the enabled timer and path, the drop-in and the log; another program's stay"
