#!/bin/sh
# A real DOS emulator makes a game's folder and last night's bulletins, the
# program runs on it with bare and DOS items in either case, and DOS reads
# the bulletins back: they must be the files DOS had made, replaced, with
# no second spelling beside them.
# Usage: tools/dos_check.sh PROGRAM EXAMPLE-PLAYER-FILE
# Exits 0 when DOS reads the new bulletins, 1 when not, 77 without DOSBox.
set -eu
program=$1
players=$2
command -v dosbox >/dev/null 2>&1 || { echo "no dosbox: skipped"; exit 77; }
drive=$(mktemp -d)
trap 'rm -rf "$drive"' EXIT
dos() {  # runs the DOS commands given, one per argument, on drive C:
  {
    echo "[autoexec]"
    echo "mount c $drive"
    echo "c:"
    for line in "$@"; do echo "$line"; done
    echo "exit"
  } >"$drive.conf"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 \
    dosbox -conf "$drive.conf" -exit >/dev/null 2>&1
  rm -f "$drive.conf"
}

dos "md DOORS" "md DOORS\\QUORL" "md BBS" "cd \\DOORS\\QUORL" \
  "echo last night> QUORL.ASC" "echo last night> \\BBS\\QUORL.ANS"
game=$drive/DOORS/QUORL
test -f "$game/QUORL.ASC" || { echo "DOSBox made no files" >&2; exit 1; }
cp "$players" "$game/PLAYER.DAT"
printf '1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n%s\r\n%s\r\n\032' \
  'quorl.asc' 'c:\bbs\quorl.ans' >"$game/QUORL.CNF"

"$program" -C "$game" --drive "C=$drive" >/dev/null
for folder in "$game" "$drive/BBS"; do
  if ls "$folder" | grep -q '[a-z]'; then
    echo "a second spelling beside DOS's files: $(ls "$folder")" >&2
    exit 1
  fi
done

dos "copy \\DOORS\\QUORL\\QUORL.ASC \\BBS\\BACK.ASC" \
  "copy \\BBS\\QUORL.ANS \\BBS\\BACK.ANS"
cmp "$drive/BBS/BACK.ASC" "$game/QUORL.ASC"
cmp "$drive/BBS/BACK.ANS" "$drive/BBS/QUORL.ANS"
grep -q "TOP 5 MONEY MAKERS" "$drive/BBS/BACK.ANS" ||
  { echo "DOS reads last night's colour bulletin" >&2; exit 1; }
echo "DOS reads both new bulletins where the game expects them"
