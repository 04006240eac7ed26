#!/bin/sh
# Runs the program on a copy of the example game, leaving example/ as it is.
# Usage: tools/demo.sh PROGRAM FOLDER
set -eu
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
folder=$2
rm -rf "$folder"
mkdir -p "$folder"
cp example/quorl.cnf example/player.dat "$folder/"
(cd "$folder" && "$program")
cat <<EOT

The example game's bulletins are in $folder:
  $folder/bulletin.txt   monochrome
  $folder/bulletin.ans   colour (ANSI, code page 437)
View the colour one on a UTF-8 terminal with:
  iconv -f CP437 -t UTF-8 $folder/bulletin.ans | less -R
EOT
