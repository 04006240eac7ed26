#!/bin/sh
# The service's settings check (packaging/settings-check) on settings of
# root's alone, and on settings that another user, every user, a group or
# an ACL may change. Usage: tools/settings_check_test.sh (as root: it
# gives files away).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
check=$here/packaging/settings-check
if [ "$(id -u)" -ne 0 ]; then
  echo "settings check: skipped: needs root"
  exit 0
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "settings check: $1" >&2; exit 1; }
reset() {
  rm -rf "$root/etc"
  mkdir -p "$root/etc/quorl-bulletin"
  chmod 755 "$root/etc" "$root/etc/quorl-bulletin"
  printf 'GAME=/srv/game\nOPTIONS=\n' >"$root/etc/quorl-bulletin/game.conf"
  chmod 644 "$root/etc/quorl-bulletin/game.conf"
}
reset
QUORL_SETTINGS_ROOT=$root sh "$check" game || fail "root's own settings refused"
for change in "chown nobody FILE" "chmod o+w FILE" "chmod g+w FILE" \
    "chmod o+w DIR" "chown nobody DIR" "setfacl -m u:nobody:rw FILE"; do
  reset
  case $change in setfacl*) command -v setfacl >/dev/null || continue ;; esac
  command=$(echo "$change" | sed "s|FILE|$root/etc/quorl-bulletin/game.conf|; s|DIR|$root/etc/quorl-bulletin|")
  $command
  if QUORL_SETTINGS_ROOT=$root sh "$check" game 2>"$root/err"; then
    fail "settings after '$change' accepted"
  fi
  grep -q '^quorl-bulletin: ' "$root/err" || fail "'$change': $(cat "$root/err")"
done
reset
rm "$root/etc/quorl-bulletin/game.conf"
if QUORL_SETTINGS_ROOT=$root sh "$check" game 2>/dev/null; then
  fail "missing settings accepted"
fi
