#!/bin/sh
# Runs the program on a copy of the example game, leaving example/ as it is,
# and leaves the game and the files it wrote in FOLDER. The run itself
# happens in a fresh folder of the system's temporary folder: run as root,
# the program works only in folders that root alone can write, which a
# clone of the project need not be in.
# Usage: tools/demo.sh PROGRAM FOLDER
set -eu
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
folder=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp example/quorl.cnf example/player.dat "$scratch/"
(cd "$scratch" && "$program" --json bulletin.json --html bulletin.html)
rm -rf "$folder"
mkdir -p "$folder"
cp "$scratch"/* "$folder/"
folder=$(cd "$folder" && pwd)
cat <<EOT

The example game's bulletins are in $folder:
  $folder/bulletin.txt   monochrome
  $folder/bulletin.ans   colour (ANSI, code page 437)
  $folder/bulletin.json  the lists as JSON
  $folder/bulletin.html  the web page
See the colour one on a UTF-8 terminal with:
  (cd $folder && $program --show)
EOT
