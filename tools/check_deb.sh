#!/bin/sh
# Checks a built Debian package: lintian finds no error or warning, and its
# Architecture label names the machine its program was built for.
# Usage: tools/check_deb.sh DEB
set -eu
deb=$1
program=$(mktemp)
copy=$(mktemp -d)
trap 'rm -rf "$program" "$copy"' EXIT
if [ "$(id -u)" -eq 0 ]; then
  # lintian warns when run as root: it reads a copy as nobody instead.
  cp "$deb" "$copy/"
  chmod 755 "$copy"
  chmod 644 "$copy/$(basename "$deb")"
  # From the copy's folder: nobody may not enter the clone's.
  (cd "$copy" && HOME="$copy" setpriv --reuid=nobody --regid=nogroup \
    --clear-groups lintian --fail-on error,warning "$(basename "$deb")")
else
  lintian --fail-on error,warning "$deb"
fi
label=$(dpkg-deb -f "$deb" Architecture)
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/quorl-bulletin >"$program"
# e_machine, bytes 18 and 19 of the ELF header (little-endian).
machine=$(od -An -tx1 -j18 -N2 "$program" | tr -d ' \n')
case "$machine" in
  3e00) holds=amd64 ;;
  b700) holds=arm64 ;;
  2800) holds=armhf ;;
  0300) holds=i386 ;;
  *) holds="an unknown machine ($machine)" ;;
esac
if [ "$label" != "$holds" ]; then
  echo "$deb: labelled $label but holds a program for $holds" >&2
  exit 1
fi
echo "$deb: lintian finds nothing; labelled $label, holds a program for $holds"
