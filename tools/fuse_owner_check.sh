#!/bin/sh
# A FUSE file system that the board's user mounts (with allow_other, which
# a sysop may have enabled in /etc/fuse.conf) and that says root owns
# everything on it. Root's runs must believe none of it: a game there is
# the board user's, whose run cannot write root's files; --check says so
# too; a web page there is refused; --user root is refused. A root-only
# file named by the game's configuration and linked as the web page must
# be unchanged after all of them.
# Usage: tools/fuse_owner_check.sh PROGRAM
# Exits 0 when all holds, 1 when not, 77 where it cannot run (not root, no
# FUSE, no fusepy).
set -eu
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "FUSE owners: skipped: $1"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root"
[ -c /dev/fuse ] || skip "no /dev/fuse"
/usr/bin/python3 -c 'import fusepy' 2>/dev/null ||
  /usr/bin/python3 -c 'import fuse' 2>/dev/null || skip "no fusepy (python3-fusepy)"
for tool in setpriv fusermount mountpoint; do
  command -v "$tool" >/dev/null 2>&1 || skip "no $tool"
done
work=$(mktemp -d)
chmod 755 "$work"
fs_pid=""
restore_conf=""
fuse_mode=$(stat -c %a /dev/fuse)
cleanup() {
  chmod "$fuse_mode" /dev/fuse 2>/dev/null || true
  fusermount -u "$work/mnt" 2>/dev/null || umount -l "$work/mnt" 2>/dev/null || true
  [ -n "$fs_pid" ] && kill "$fs_pid" 2>/dev/null || true
  if [ "$restore_conf" = saved ]; then
    cp "$work/fuse.conf" /etc/fuse.conf
  elif [ "$restore_conf" = none ]; then
    rm -f /etc/fuse.conf
  fi
  rm -rf "$work"
}
trap cleanup EXIT
if ! grep -qs '^[[:space:]]*user_allow_other' /etc/fuse.conf; then
  if [ -f /etc/fuse.conf ]; then
    cp /etc/fuse.conf "$work/fuse.conf"
    restore_conf=saved
  else
    restore_conf=none
  fi
  echo user_allow_other >>/etc/fuse.conf
fi
fail() { echo "FUSE owners: $1"; exit 1; }
# Every user may open /dev/fuse on a Debian system (udev makes it 0666);
# a container may not have it so.
chmod 666 /dev/fuse

mkdir "$work/src" "$work/mnt" "$work/secret" "$work/rootgame"
chmod 700 "$work/secret"
printf 'root only' >"$work/secret/target"
chmod 600 "$work/secret/target"
game=$work/src/game
mkdir "$game" "$game/web"
printf '1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n%s\r\n%s\r\n' \
  'mono.txt' "$work/secret/target" >"$game/quorl.cnf"
: >"$game/player.dat"
ln -s "$work/secret/target" "$game/web/index.html"
chown -R nobody:nogroup "$work/src" "$work/mnt"
cp "$game/quorl.cnf" "$game/player.dat" "$work/rootgame/"
sed -i "s|$work/secret/target|col.ans|" "$work/rootgame/quorl.cnf"

setpriv --reuid=nobody --regid=nogroup --clear-groups \
  /usr/bin/python3 "$here/root_owner_fs.py" "$work/src" "$work/mnt" \
  >"$work/fs.log" 2>&1 &
fs_pid=$!
i=0
until mountpoint -q "$work/mnt"; do
  i=$((i + 1))
  [ $i -lt 100 ] || skip "cannot mount: $(cat "$work/fs.log")"
  sleep 0.1
done
[ "$(stat -c %u "$work/mnt/game/quorl.cnf")" = 0 ] ||
  fail "the file system does not say that root owns its files"

secret_same() {
  [ "$(cat "$work/secret/target")" = "root only" ] &&
    [ "$(stat -c %u:%a "$work/secret/target")" = 0:600 ]
}
expect_failure() {  # NAME DIR ARGS...
  name=$1 dir=$2
  shift 2
  if (cd "$dir" && "$program" "$@" >"$work/out" 2>"$work/err"); then
    fail "$name: succeeded: $(cat "$work/out")"
  fi
  grep -q 'A run would succeed' "$work/out" && fail "$name: --check says a run would succeed"
  grep -q '^quorl-bulletin: ' "$work/err" || fail "$name: $(cat "$work/err")"
  secret_same || fail "$name: root's file changed"
  echo "  $name: $(cat "$work/err")"
}
expect_failure "a run in the game there" "$work/mnt/game" --quiet
expect_failure "--check of it" "$work/mnt/game" --check
expect_failure "--user root" "$work/mnt/game" --user root --quiet
expect_failure "a web page there" "$work/rootgame" --quiet \
  --html "$work/mnt/game/web/index.html"
echo "FUSE owners: a user's FUSE mount that says root owns it is believed by no root run"
