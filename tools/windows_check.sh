#!/bin/sh
# Runs the Windows build under Wine as a Windows sysop would: the example
# game's four outputs against the Linux build's (the time of the run left
# out), DOS paths with and without --drive, a Windows path with a drive
# letter, a path longer than MAX_PATH, a bulletin held open by a viewer for
# a while and for too long, a failure that keeps last night's files, the
# log of a run whose output is no console, and --user refused.
# Usage: tools/windows_check.sh WINDOWS-BUILD-FOLDER LINUX-PROGRAM
set -eu
build=$1
linux=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$(pwd)/$build/wine}"
program="$(pwd)/$build/quorl-bulletin.exe"
hold="$(pwd)/$build/hold_open.exe"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Wine's drive Z: is the root of this machine.
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
fail() { echo "windows check: $*" >&2; exit 1; }
run() { "$wine" "$program" "$@"; }

without_time() {
  sed -e 's/"generated": "[^"]*"/"generated": TIME/' \
    -e 's/[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]T[0-9:]*Z/TIME/g' \
    -e 's/[0-9]\{1,2\} [A-Z][a-z]* [0-9]\{4\}, [0-9][0-9]:[0-9][0-9] (UTC[+-][0-9:]*)/TIME/g' "$1"
}

echo "== The example game under Wine against the Linux build"
mkdir "$scratch/win" "$scratch/linux"
for dir in win linux; do cp example/quorl.cnf example/player.dat "$scratch/$dir/"; done
(cd "$scratch/linux" && "$linux" --json s.json --html s.html >/dev/null)
(cd "$scratch/win" && run --json s.json --html s.html >log.txt 2>err.txt) ||
  fail "the example game failed: $(cat "$scratch/win/err.txt")"
for file in bulletin.txt bulletin.ans s.json s.html; do
  without_time "$scratch/linux/$file" >"$scratch/linux.cmp"
  without_time "$scratch/win/$file" >"$scratch/win.cmp"
  cmp -s "$scratch/linux.cmp" "$scratch/win.cmp" || fail "$file differs from the Linux build's"
done
grep -q "^Done: 13 players read; 0 replaced, 4 created" "$scratch/win/log.txt" ||
  fail "no closing line in the log: $(cat "$scratch/win/log.txt")"
if grep -q "$(printf '\033')" "$scratch/win/log.txt"; then fail "escape bytes in the log"; fi
echo "the four outputs are the Linux build's, byte for byte; the log is plain"

echo "== DOS and Windows paths"
c="$scratch/c"
mkdir -p "$c/DOORS/QUORL" "$c/BBS/TEXT"
cp example/player.dat "$c/DOORS/QUORL/PLAYER.DAT"
printf 'x\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nC:\\BBS\\TEXT\\QUORL.TXT\r\n\\bbs\\text\\quorl.ans\r\n' \
  >"$c/DOORS/QUORL/QUORL.CNF"
(cd "$c/DOORS/QUORL" && run --drive "C=$(winpath "$c")" >/dev/null) || fail "--drive C= failed"
cmp -s "$c/BBS/TEXT/QUORL.TXT" "$scratch/linux/bulletin.txt" || fail "C:\\BBS\\TEXT\\QUORL.TXT is not the bulletin"
cmp -s "$c/BBS/TEXT/quorl.ans" "$scratch/linux/bulletin.ans" || fail "\\bbs\\text\\quorl.ans is not the bulletin"
# Without --drive a drive letter is Windows's own: here Z:, this machine.
printf 'x\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\n%s\r\n%s\r\n' \
  "$(winpath "$c/BBS/TEXT/NATIVE.TXT")" "$(winpath "$c/BBS/TEXT/NATIVE.ANS")" \
  >"$c/DOORS/QUORL/QUORL.CNF"
(cd "$c/DOORS/QUORL" && run >/dev/null) || fail "a Windows path with a drive letter failed"
cmp -s "$c/BBS/TEXT/NATIVE.TXT" "$scratch/linux/bulletin.txt" || fail "Z:\\...\\NATIVE.TXT is not the bulletin"
# Longer than MAX_PATH (260).
deep="$scratch/deep"
for i in 1 2 3 4 5 6; do deep="$deep/a-folder-name-of-fifty-letters-to-pass-max-path-$i"; done
mkdir -p "$deep"
(cd "$c/DOORS/QUORL" && run --json "$(winpath "$deep/long.json")" >/dev/null) ||
  fail "a path of ${#deep} characters failed"
cmp -s "$deep/long.json" "$c/DOORS/QUORL/long.json" 2>/dev/null || test -s "$deep/long.json" ||
  fail "no JSON file at the long path"
echo "DOS paths with --drive, Windows paths without, and a path of ${#deep} characters"

echo "== A bulletin held open by a viewer"
g="$scratch/win"
before=$(cat "$g/bulletin.txt")
"$wine" "$hold" "$(winpath "$g/bulletin.txt")" 4 "$(winpath "$g/ready")" &
holder=$!
until [ -e "$g/ready" ]; do sleep 0.1; done
(cd "$g" && run >/dev/null 2>"$g/err.txt") || fail "a bulletin held for 4 seconds: $(cat "$g/err.txt")"
wait $holder
rm -f "$g/ready"
echo "held for 4 seconds: replaced once the viewer let go"
cp "$g/bulletin.txt" "$g/last-night.txt"
printf 'last night\r\n' >"$g/bulletin.ans"
"$wine" "$hold" "$(winpath "$g/bulletin.ans")" 40 "$(winpath "$g/ready")" &
holder=$!
until [ -e "$g/ready" ]; do sleep 0.1; done
if (cd "$g" && run >/dev/null 2>"$g/err.txt"); then fail "a bulletin held for 40 seconds was replaced"; fi
wait $holder
rm -f "$g/ready"
grep -q "bulletin.ans: cannot replace: it is in use by another program" "$g/err.txt" ||
  fail "the message does not say the file is in use: $(cat "$g/err.txt")"
grep -q "the old files are kept" "$g/err.txt" || fail "the message does not say the old files are kept"
[ "$(cat "$g/bulletin.ans")" = "$(printf 'last night\r')" ] || fail "the held bulletin changed"
cmp -s "$g/bulletin.txt" "$g/last-night.txt" || fail "the other bulletin was not put back"
echo "held for 40 seconds: refused after 30, naming the file in use, last night's pair kept"

echo "== A failure keeps last night's files, and --user is refused"
printf 'x\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nbulletin.txt\r\nnone\\bulletin.ans\r\n' >"$g/quorl.cnf"
if (cd "$g" && run >/dev/null 2>"$g/err.txt"); then fail "a missing folder was not an error"; fi
grep -q "does not exist" "$g/err.txt" || fail "the missing folder is not named: $(cat "$g/err.txt")"
cmp -s "$g/bulletin.txt" "$g/last-night.txt" || fail "last night's bulletin changed"
status=0
(cd "$g" && run --user bbs >/dev/null 2>"$g/err.txt") || status=$?
[ "$status" -eq 2 ] || fail "--user gave exit status $status, not 2"
echo "the failed run left last night's bulletin; --user is refused with status 2"
