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
# QUORL_WINE: the loader, the 32-bit one for the 32-bit build.
wine=${QUORL_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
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
(cd "$g" && run >"$g/log.txt" 2>"$g/err.txt") || fail "a bulletin held for 4 seconds: $(cat "$g/err.txt")"
wait $holder
grep -q "^Waiting for bulletin.txt, which another program holds open" "$g/log.txt" ||
  fail "the wait is not said: $(cat "$g/log.txt")"
rm -f "$g/ready"
echo "held for 4 seconds: replaced once the viewer let go"
# Ctrl-C while the run waits (Wine turns SIGINT into the console's Ctrl-C):
# it stops at once, says so as Windows says it, and keeps last night's pair.
cp "$g/bulletin.txt" "$g/before-ctrl-c.txt"
"$wine" "$hold" "$(winpath "$g/bulletin.txt")" 40 "$(winpath "$g/ready")" &
holder=$!
until [ -e "$g/ready" ]; do sleep 0.1; done
(cd "$g" && exec "$wine" "$program") >"$g/log.txt" 2>"$g/err.txt" &
runner=$!
n=0
until grep -q "^Waiting for bulletin.txt" "$g/log.txt"; do
  n=$((n+1)); [ $n -gt 300 ] && fail "no wait line: $(cat "$g/log.txt")"; sleep 0.1
done
started=$(date +%s)
kill -INT $runner
status=0
wait $runner || status=$?
[ $(( $(date +%s) - started )) -le 2 ] || fail "Ctrl-C took more than a second or two"
kill $holder 2>/dev/null || true
wait $holder 2>/dev/null || true
rm -f "$g/ready"
[ "$status" -ne 0 ] || fail "a run stopped by Ctrl-C succeeded"
grep -q "the old files are kept; Ctrl-C came meanwhile" "$g/err.txt" ||
  fail "Ctrl-C is not said: $(cat "$g/err.txt")"
cmp -s "$g/bulletin.txt" "$g/before-ctrl-c.txt" || fail "Ctrl-C changed the bulletin"
# What the held file kept behind is cleared by the next run.
(cd "$g" && run >/dev/null 2>"$g/err.txt") || fail "the run after Ctrl-C: $(cat "$g/err.txt")"
ls -a "$g" | grep -q '\.quorl-[A-Za-z0-9]\{6\}$' && fail "a temporary file is left: $(ls -a "$g")"
rm -f "$g/before-ctrl-c.txt"
echo "Ctrl-C during the wait: stopped at once, last night's pair kept"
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

echo "== Windows habits: /?, /WORD, a quoted folder, names beyond ASCII"
h="$scratch/habits"
mkdir "$h"
cp example/quorl.cnf example/player.dat "$h/"
for help in '/?' '-?'; do
  (cd "$h" && run "$help" >"$h/help.txt") || fail "$help failed"
  grep -q "^Usage: quorl-bulletin" "$h/help.txt" || fail "$help shows no help"
  grep -q "README.txt" "$h/help.txt" || fail "$help shows the Linux help"
done
for word in /check /SHOW /q; do
  status=0
  (cd "$h" && run "$word" >/dev/null 2>"$h/err.txt") || status=$?
  [ "$status" -eq 2 ] || fail "$word gave exit status $status, not 2"
  grep -q "did you mean -" "$h/err.txt" || fail "$word: $(cat "$h/err.txt")"
done
# What Windows makes of -C "C:\My Doors\QUORL\" --check: one word with a quote.
listing=$(ls "$h")
status=0
(cd "$h" && run -C "$(winpath "$h")\\\" --check" >/dev/null 2>"$h/err.txt") || status=$?
[ "$status" -eq 2 ] || fail "a folder with a quote gave exit status $status, not 2"
grep -q "remove the backslash before the closing quote" "$h/err.txt" ||
  fail "no hint for the quoted folder: $(cat "$h/err.txt")"
[ "$(ls "$h")" = "$listing" ] || fail "a refused command line wrote: $(ls "$h")"
# A folder beyond ASCII, and a name in the DOS code page (0x9A: U with
# diaeresis in code page 437).
turen=$(printf 'T\303\274ren')
bull=$(printf 'B\303\234LL.TXT')
mkdir "$scratch/$turen"
cp example/player.dat "$scratch/$turen/"
printf 'x\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nB\232LL.TXT\r\nq.ans\r\n' \
  >"$scratch/$turen/QUORL.CNF"
(cd "$scratch" && run -C "$(winpath "$scratch/$turen")" >"$h/log.txt" 2>"$h/err.txt") ||
  fail "a folder beyond ASCII failed: $(cat "$h/err.txt")"
[ -f "$scratch/$turen/$bull" ] ||
  fail "the DOS name B\\x9ALL.TXT did not become $bull: $(ls "$scratch/$turen")"
# Every line of a log ends in CR LF.
if tr -d '\r' <"$h/log.txt" | cmp -s - "$h/log.txt"; then fail "the log's lines end in LF alone"; fi
[ "$(grep -c "$(printf '\r')\$" "$h/log.txt")" = "$(wc -l <"$h/log.txt")" ] ||
  fail "a log line ends in LF alone"
echo "/? and -? help, /check refused, a quoted folder refused, $turen and $bull, CR LF in the log"

echo "== Shares, rooted paths, a read-only bulletin, hidden bookkeeping"
share="$scratch/share"
mkdir -p "$share/DOORS/QUORL" "$WINEPREFIX/dosdevices/unc/quorlserver"
ln -sfn "$share" "$WINEPREFIX/dosdevices/unc/quorlserver/share"
cp example/quorl.cnf example/player.dat "$share/DOORS/QUORL/"
(cd "$scratch" && run -C '\\quorlserver\share\DOORS\QUORL' \
  --json '\\?\UNC\quorlserver\share\s.json' >"$h/log.txt" 2>"$h/err.txt") ||
  fail "a share failed: $(cat "$h/err.txt")"
grep -q 'in \\\\quorlserver\\share\\DOORS\\QUORL as ' "$h/log.txt" ||
  fail "the share is not named as Windows names it: $(head -1 "$h/log.txt")"
[ -s "$share/DOORS/QUORL/bulletin.txt" ] && [ -s "$share/s.json" ] ||
  fail "nothing written on the share"
rm "$WINEPREFIX/dosdevices/unc/quorlserver/share"
# Rooted: on the current folder's drive (Z:, this machine's root).
(cd "$scratch" && run -C "$(winpath "$share/DOORS/QUORL" | sed 's/^Z://')" --check \
  >"$h/check.txt" 2>"$h/err.txt") || fail "a rooted path failed: $(cat "$h/err.txt")"
grep -qF 'would replace Z:\' "$h/check.txt" || fail "a rooted path: $(cat "$h/check.txt")"
# A read-only bulletin is replaced, stays read-only, and leaves nothing.
r="$share/DOORS/QUORL"
printf 'last night\r\n' >"$r/bulletin.txt"
(cd "$r" && "$wine" cmd /c attrib +r bulletin.txt >/dev/null 2>&1)
(cd "$r" && run -q 2>"$h/err.txt") || fail "a read-only bulletin: $(cat "$h/err.txt")"
[ "$(cat "$r/bulletin.txt")" != "$(printf 'last night\r')" ] || fail "the read-only bulletin was not replaced"
(cd "$r" && "$wine" cmd /c attrib bulletin.txt 2>/dev/null) | grep -q ' R ' ||
  fail "the bulletin lost its read-only attribute"
ls -a "$r" | grep -q '\.quorl-[A-Za-z0-9]\{6\}$' && fail "a temporary file is left: $(ls -a "$r")"
(cd "$r" && "$wine" cmd /c attrib .quorl-bulletin.lock 2>/dev/null) | grep -q ' H ' ||
  fail "the lock file is not hidden"
(cd "$r" && run -q 2>"$h/err.txt") || fail "a second run on the read-only bulletin: $(cat "$h/err.txt")"
echo "a share and the long form, a rooted path, a read-only bulletin kept read-only, the lock file hidden"

echo "== Folders reached through links"
# Wine shows a link of this machine's as the folder it names, as Windows
# follows a junction or a symbolic link.
l="$scratch/links"
mkdir -p "$l/real/game" "$l/real/text"
cp example/quorl.cnf example/player.dat "$l/real/game/"
ln -s real/game "$l/game"
ln -s real/text "$l/text"
(cd "$l/game" && run --json "$(winpath "$l/text/s.json")" >/dev/null) ||
  fail "a game folder reached through a link failed"
[ -f "$l/real/game/bulletin.txt" ] && [ -f "$l/real/text/s.json" ] ||
  fail "the outputs are not where the links lead"
echo "a game folder and a web file's folder reached through links"

echo "== NUL discards a bulletin, in any folder, with any extension"
n="$scratch/nul"
mkdir "$n"
cp example/player.dat "$n/"
printf 'x\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nNUL\r\n\\TEXT\\nul.ans\r\n' \
  >"$n/quorl.cnf"
(cd "$n" && run >log.txt 2>err.txt) || fail "a run with NUL items failed: $(cat "$n/err.txt")"
grep -q "0 replaced, 0 created, 2 written" "$n/log.txt" ||
  fail "NUL was not written as the null device: $(cat "$n/log.txt")"
[ "$(ls "$n")" = "$(printf 'err.txt\nlog.txt\nplayer.dat\nquorl.cnf')" ] ||
  fail "a file was made for NUL: $(ls "$n")"
echo "NUL, and nul.ans in a folder that does not exist, written to the null device; no file made"

echo "== A console: colour without TERM, the code page given back"
# On a terminal, Wine gives the run a console of its own.
exe=$(winpath "$program")
(cd "$h" && rm -f .quorl-bulletin.lock && env -u TERM timeout 60 script -qec "\"$wine\" \"$exe\"" /dev/null) \
  >"$h/screen.raw"
grep -q "$(printf '\033')\\[0;97;44m" "$h/screen.raw" ||
  fail "the console shows no colour: $(head -c 300 "$h/screen.raw")"
page=$(cd "$h" && timeout 60 script -qec \
  "\"$wine\" cmd /c 'chcp 850 >nul & \"$exe\" --check >nul & chcp'" /dev/null |
  tr -d '\r' | grep -o 'code page: [0-9]*')
[ "$page" = "code page: 850" ] || fail "the console's code page is not given back: $page"
echo "colour decided by the console, TERM unset; code page 850 given back"
