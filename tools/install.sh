#!/bin/sh
# Installs the program into PREFIX, noting which folders the install had to
# make, so that `make uninstall` can remove them again when they are empty.
# Usage: tools/install.sh BUILD-FOLDER PREFIX
set -eu
build=$1
prefix=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >/dev/null
record="$build/made-folders.txt"
touch "$record"
for folder in "$prefix" $(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||'); do
  case "$folder" in "$prefix") path=$prefix ;; *) path="$prefix/$folder" ;; esac
  [ -d "$path" ] || echo "$path" >>"$record"
done
cmake --install "$build" --prefix "$prefix"
