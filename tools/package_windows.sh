#!/bin/sh
# Packs a Windows build: OUT-FOLDER/quorl-bulletin-VERSION-ARCH.zip with the
# program, the nightly batch file, README.txt (the manual for Windows) and
# the licence, each text with CRLF line ends for Windows; checks first that
# the program needs no DLL beyond those every Windows has.
# Usage: tools/package_windows.sh BUILD-FOLDER ARCH OUT-FOLDER
set -eu
build=$1
arch=$2
out=$3
case "$arch" in
  win64) triplet=x86_64-w64-mingw32 ;;
  win32) triplet=i686-w64-mingw32 ;;
  *) echo "$0: unknown Windows architecture $arch" >&2; exit 2 ;;
esac
# The version the build tells (with +git for a build that is no release).
version=$(cat "$1/version.txt")
exe="$build/quorl-bulletin.exe"

# Only the system's own DLLs: the C++ runtime, libgcc and winpthread are
# linked in.
dlls=$("$triplet-objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $dlls; do
  case "$dll" in
    kernel32.dll|ntdll.dll|advapi32.dll|msvcrt.dll|user32.dll|ws2_32.dll|bcrypt.dll|shell32.dll) ;;
    *) echo "$exe needs $dll, which Windows lacks" >&2; exit 1 ;;
  esac
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder="$stage/quorl-bulletin-$version-$arch"
mkdir "$folder"
cp "$exe" "$folder/"
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
crlf packaging/windows/README.txt "$folder/README.txt"
crlf packaging/windows/nightly.bat "$folder/nightly.bat"
crlf LICENSE "$folder/LICENSE.txt"
zip="$(cd "$out" && pwd)/quorl-bulletin-$version-$arch.zip"
rm -f "$zip"
# The files at the top, so that unzipping into C:\quorl gives
# C:\quorl\quorl-bulletin.exe.
(cd "$folder" && cmake -E tar cf "$zip" --format=zip quorl-bulletin.exe \
  nightly.bat README.txt LICENSE.txt)
echo "$zip: $(echo $dlls | tr ' ' ','), version $version"
