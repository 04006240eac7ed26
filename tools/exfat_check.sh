#!/bin/sh
# The game on exFAT mounted over FUSE, where each spelling of a name is the
# same file but FUSE gives each spelling an identity of its own: an item
# naming the player file through the game's folder in another case must be
# refused by --check and by the run alike, and the player file kept; a
# plain run on the same file system writes its bulletins. Runs as nobody,
# as a board's user would.
# Usage: tools/exfat_check.sh PROGRAM
# Exits 0 when all holds, 1 when not, 77 where it cannot run (not root, no
# FUSE, no loop device, no exFAT tools).
set -eu
program=$1
skip() { echo "exFAT over FUSE: skipped: $1"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root"
[ -c /dev/fuse ] || skip "no /dev/fuse"
for tool in mkfs.exfat mount.exfat-fuse losetup setpriv; do
  command -v "$tool" >/dev/null 2>&1 || skip "no $tool"
done
work=$(mktemp -d)
loop=""
cleanup() {
  umount "$work/mnt" 2>/dev/null || true
  [ -n "$loop" ] && losetup -d "$loop" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir "$work/mnt"
cp "$program" "$work/quorl-bulletin"
truncate -s 32M "$work/image"
mkfs.exfat "$work/image" >/dev/null 2>&1 || skip "mkfs.exfat failed"
loop=$(losetup -f --show "$work/image" 2>/dev/null) || skip "no loop device"
mount.exfat-fuse "$loop" "$work/mnt" >/dev/null 2>&1 || skip "cannot mount"
as_nobody="setpriv --reuid=nobody --regid=nogroup --clear-groups"

# refused GAME ITEM REASON: a game in the folder GAME whose colour item is
# ITEM, refused by --check and the run alike with REASON, its player file
# kept.
refused() {
  game=$1
  mkdir -p "$game"
  printf 'players of the game' >"$game/player.dat"
  printf '1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n%s\r\n%s\r\n' \
    'mono.txt' "$2" >"$game/quorl.cnf"
  for run in --check ""; do
    if (cd "$game" && $as_nobody "$work/quorl-bulletin" -q $run) \
      >"$work/out" 2>"$work/err"; then
      echo "exFAT: the run $run wrote over the player file as $2" >&2
      exit 1
    fi
    grep -q "$3" "$work/err" || {
      echo "exFAT: the run $run failed otherwise on $2:" >&2
      cat "$work/err" >&2
      exit 1
    }
  done
  [ "$(cat "$game/player.dat")" = "players of the game" ] || {
    echo "exFAT: the player file changed through $2" >&2
    exit 1
  }
}
spelling="is the game's own file player.dat in another spelling"
proc="the kernel's view of processes"
refused "$work/mnt/GAME3" "$work/mnt/game3/player.dat" "$spelling"
refused "$work/mnt/GAME3" "/proc/self/cwd/../game3/player.dat" "$proc"
refused "$work/mnt/GAME3" "/proc/self/root$work/mnt/game3/PLAYER.DAT" "$proc"
# A folder beyond ASCII, in another case: ÉQUIPE as équipe.
refused "$work/mnt/$(printf '\303\211QUIPE')" \
  "$work/mnt/$(printf '\303\251quipe')/player.dat" "$spelling"
game=$work/mnt/GAME3

printf '1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n%s\r\n%s\r\n' \
  'mono.txt' 'COLOUR.ANS' >"$game/quorl.cnf"
(cd "$game" && $as_nobody "$work/quorl-bulletin" -q) || {
  echo "exFAT: a plain run failed" >&2
  exit 1
}
[ -s "$game/mono.txt" ] && [ -s "$game/COLOUR.ANS" ] || {
  echo "exFAT: the bulletins were not written" >&2
  exit 1
}
echo "exFAT over FUSE: the player file in another case, through /proc and beyond ASCII refused, bulletins written"
