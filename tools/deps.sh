#!/bin/sh
# Installs the Debian packages a make target needs, when some are missing.
# Usage: tools/deps.sh build|test|bench
set -eu
packages="cmake g++ make"
case "${1:-build}" in
  build) ;;
  test) packages="$packages libgtest-dev clang libclang-rt-14-dev groff-base" ;;
  bench) packages="$packages libbenchmark-dev" ;;
  *) echo "usage: $0 build|test|bench" >&2; exit 2 ;;
esac

missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing="$missing $package"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -q
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
else
  echo "Please install these Debian packages as root:$missing" >&2
  exit 1
fi
