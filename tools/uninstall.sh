#!/bin/sh
# Removes from PREFIX exactly what `make install` put there: its files, and
# the folders it had to make when they are left empty.
# Usage: tools/uninstall.sh BUILD-FOLDER PREFIX
set -eu
build=$1
prefix=$2
. "$(dirname "$0")/stage_install.sh"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# What an install writes, found by installing into an empty folder.
stage_install "$build" "$stage"
record="$prefix/share/doc/quorl-bulletin/made-folders.txt"
made=""
[ -f "$record" ] && made=$(cat "$record") && rm -f "$record"
(cd "$stage" && find . ! -type d) | while read -r file; do
  target="$prefix/${file#./}"
  if [ -e "$target" ] || [ -L "$target" ]; then
    rm -f "$target"
    echo "removed $target"
  fi
done
# The program's own folders, and the folders the install made, deepest
# first; a folder that holds anything else stays.
{
  (cd "$stage" && find . -type d -path '*/quorl-bulletin*') |
    sed "s|^\./|$prefix/|"
  [ -n "$made" ] && printf '%s\n' "$made"
} | awk 'NF { print length($0) "\t" $0 }' | sort -rn | cut -f2- | uniq |
  while read -r folder; do
    case "$folder" in "$prefix"|"$prefix"/*) ;; *) continue ;; esac
    rmdir "$folder" 2>/dev/null && echo "removed $folder/" || true
  done
