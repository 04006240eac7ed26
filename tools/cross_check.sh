#!/bin/sh
# Cross-builds for each Debian architecture given (arm64, armhf: the
# Raspberry Pi's), runs the whole suite under qemu-user with the target's
# libraries, and compares the example game's four outputs with the native
# build's, byte for byte, the time of the run left out. Installs what it
# needs as make test does.
# Usage: tools/cross_check.sh BUILD-FOLDER ARCH...
set -eu
build=$1
shift
jobs=$(nproc 2>/dev/null || echo 2)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs PROGRAM... on a copy of the example game in FOLDER, writing all four
# outputs there.
run_example() {
  folder=$1
  shift
  mkdir -p "$folder"
  cp example/quorl.cnf example/player.dat "$folder/"
  (cd "$folder" && "$@" --json scores.json --html scores.html >/dev/null)
}

# The time of the run, the only byte that may differ between two runs.
without_time() {
  sed -e 's/"generated": "[^"]*"/"generated": TIME/' \
    -e 's/[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]T[0-9:]*Z/TIME/g' \
    -e 's/[0-9]\{1,2\} [A-Z][a-z]* [0-9]\{4\}, [0-9][0-9]:[0-9][0-9] (UTC[+-][0-9:]*)/TIME/g' "$1"
}

echo "== The native program, for comparison"
cmake -S . -B "$build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORL_WERROR=ON >/dev/null
cmake --build "$build/test" -j "$jobs" --target quorl-bulletin
run_example "$scratch/native" "$(pwd)/$build/test/quorl-bulletin"

for arch in "$@"; do
  echo "== Cross-building for $arch"
  sh tools/deps.sh test "$arch"
  dir="$build/$arch"
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/$arch.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORL_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$jobs"
  file "$dir/quorl-bulletin" 2>/dev/null | sed "s|^$dir/||" || true

  echo "== The whole suite for $arch under qemu-user"
  # Nothing is skipped: the one check that cannot hold under an emulator
  # (a run within 64 MB of address space, which the emulator alone
  # exceeds) is left out inside its test, which still runs.
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure

  echo "== The example game's outputs on $arch against the native build's"
  run_example "$scratch/$arch" "$(pwd)/$dir/quorl-bulletin-emulated"
  for file in bulletin.txt bulletin.ans scores.json scores.html; do
    without_time "$scratch/native/$file" >"$scratch/native.cmp"
    without_time "$scratch/$arch/$file" >"$scratch/$arch.cmp"
    if ! cmp "$scratch/native.cmp" "$scratch/$arch.cmp"; then
      echo "$arch: $file differs from the native build's" >&2
      exit 1
    fi
  done
  echo "$arch: the four outputs are the native build's, byte for byte"

  echo "== The package for $arch"
  rm -f "$build"/quorl-bulletin_*_"$arch".deb
  make --no-print-directory package BUILD="$build" ARCH="$arch" >/dev/null
  sh tools/check_deb.sh "$build"/quorl-bulletin_*_"$arch".deb
done
