#!/bin/sh
# Installs the program into PREFIX, noting which folders the install had to
# make (in the program's own doc folder), so that `make uninstall` can
# remove them again when they are empty. Writes nothing into the build
# folder.
# Usage: tools/install.sh BUILD-FOLDER PREFIX
set -eu
build=$1
prefix=$2
. "$(dirname "$0")/stage_install.sh"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
stage_install "$build" "$stage"
made=""
for folder in "$prefix" $(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||'); do
  case "$folder" in "$prefix") path=$prefix ;; *) path="$prefix/$folder" ;; esac
  [ -d "$path" ] || made="$made$path
"
done
# Each file with the mode the build gave it, owned by whoever installs.
(cd "$stage" && find . -type f) | while read -r file; do
  file=${file#./}
  install -D -m "$(stat -c %a "$stage/$file")" "$stage/$file" "$prefix/$file"
  echo "installed $prefix/$file"
done
record="$prefix/share/doc/quorl-bulletin/made-folders.txt"
printf '%s' "$made" >>"$record"
