#!/bin/sh
# Follows the web page set-up of the rendered man page and of the README
# as a sysop would, in a scratch copy of the web root: the `install -d`
# line makes a folder of the game's user, and a run as that user writes
# the page there, while a run that names the web root itself is refused
# with the account's name. The game's user is `nobody` here.
# Usage: tools/web_setup_check.sh PROGRAM MAN-PAGE.gz
set -eu
program=$1
page=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"

rendered=$(zcat "$page" | LC_ALL=C groff -man -Tascii -P-cbou 2>/dev/null)
man_line=$(echo "$rendered" | grep -E 'install -d -o [a-z]+ -g www-data -m 2755 /var/www/html/' |
  sed 's/^ *//; s/^sudo //')
readme_line=$(grep -E '^sudo install -d -o [a-z]+ -g www-data -m 2755 /var/www/html/' README.md |
  sed 's/^sudo //')
[ -n "$man_line" ] || { echo "the man page shows no web folder set-up" >&2; exit 1; }
[ "$man_line" = "$readme_line" ] ||
  { echo "the man page and the README show different web set-ups" >&2; exit 1; }
folder=$(echo "$man_line" | sed 's/.* //')
# Every --html example writes into that folder.
for html in $(echo "$rendered" | grep -oE -- '--html /var/www/[^ ]+') \
    $(grep -oE -- '--html /var/www/[^ `]+' README.md); do
  case "$html" in
    --html) ;;
    "$folder"/*) ;;
    *) echo "a --html example writes $html, outside $folder" >&2; exit 1 ;;
  esac
done

# The set-up, with the web root and the game's user of this machine.
mkdir -p "$scratch/var/www/html"
user=nobody
eval "$(echo "$man_line" | sed "s| -o [a-z]* | -o $user |; s|/var/www|$scratch/var/www|")"
cp "$program" "$scratch/quorl-bulletin"
mkdir "$scratch/game"
cp example/quorl.cnf example/player.dat "$scratch/game/"
chown -R "$user" "$scratch/game"
as_user="setpriv --reuid=$user --regid=nogroup --clear-groups"
$as_user "$scratch/quorl-bulletin" -C "$scratch/game" \
  --html "$scratch$folder/index.html" >/dev/null
grep -q '<title>' "$scratch$folder/index.html"
if $as_user "$scratch/quorl-bulletin" -C "$scratch/game" \
    --html "$scratch/var/www/html/quorl.html" >/dev/null 2>"$scratch/err"; then
  echo "a run wrote into the web root, which is root's" >&2
  exit 1
fi
grep -q "for $user" "$scratch/err" ||
  { echo "the refusal does not name the account:" >&2; cat "$scratch/err" >&2; exit 1; }
echo "the web set-up works as shown: $man_line"
