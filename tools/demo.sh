#!/bin/sh
# Runs the program on a copy of the example game, leaving example/ as it is.
# Usage: tools/demo.sh PROGRAM FOLDER
set -eu
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
folder=$2
rm -rf "$folder"
mkdir -p "$folder"
cp example/quorl.cnf example/player.dat "$folder/"
(cd "$folder" && "$program" --json bulletin.json --html bulletin.html)
cat <<EOT

The example game's bulletins are in $folder:
  $folder/bulletin.txt   monochrome
  $folder/bulletin.ans   colour (ANSI, code page 437)
  $folder/bulletin.json  the lists as JSON
  $folder/bulletin.html  the web page
See the colour one on a UTF-8 terminal with:
  (cd $folder && $program --show)
EOT
