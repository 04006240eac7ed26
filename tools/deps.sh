#!/bin/sh
# Checks the tools and headers a make target needs, and installs only what
# is missing: with apt-get where there is one (as root, or through sudo),
# else by printing the missing pieces and exiting 1.
# Usage: tools/deps.sh build|test|package|bench [ARCH]
# With ARCH (arm64, armhf), also what a cross build for that Debian
# architecture needs: its cross compiler, its libraries through multiarch,
# and qemu-user to run its tests.
set -eu
target=${1:-build}
arch=${2:-}
case "$target" in
  build|test|package|bench) ;;
  *) echo "usage: $0 build|test|package|bench [arm64|armhf]" >&2; exit 2 ;;
esac
case "$arch" in
  "") ;;
  arm64) triplet=aarch64-linux-gnu ;;
  armhf) triplet=arm-linux-gnueabihf ;;
  *) echo "$0: unknown architecture $arch; known: arm64, armhf" >&2; exit 2 ;;
esac

missing=""    # common names, for people
packages=""   # Debian's package names, for apt-get
need() {      # need NAME PACKAGE: record a missing piece
  missing="$missing $1"
  packages="$packages $2"
}
have() { command -v "$1" >/dev/null 2>&1; }
# compiles HEADER with the C++ compiler, without linking
has_header() {
  printf '#include <%s>\nint main() {}\n' "$1" |
    ${CXX:-c++} -std=c++20 -x c++ -fsyntax-only - >/dev/null 2>&1
}

have cmake || need cmake cmake
have make || need make make
have "${CXX:-c++}" || need "a C++ compiler (g++)" g++
if have "${CXX:-c++}"; then
  has_header nlohmann/json.hpp || need "nlohmann-json" nlohmann-json3-dev
fi

if [ "$target" = test ] || [ "$target" = package ]; then
  have dpkg-shlibdeps || need "dpkg-shlibdeps (dpkg-dev)" dpkg-dev
fi
if [ "$target" = test ]; then
  if have "${CXX:-c++}"; then
    has_header gtest/gtest.h || need "GoogleTest" libgtest-dev
  fi
  if have clang++; then
    # libFuzzer comes with clang's runtime, packaged by clang's version.
    scratch=$(mktemp -d)
    printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
      'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' \
      >"$scratch/f.cpp"
    if ! clang++ -fsanitize=fuzzer,address "$scratch/f.cpp" -o "$scratch/f" \
        >/dev/null 2>&1; then
      version=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
      need "libFuzzer (clang $version runtime)" "libclang-rt-$version-dev"
    fi
    rm -rf "$scratch"
  else
    need "clang with libFuzzer" "clang"
  fi
  have groff || need groff groff-base
  have python3 || need python3 python3
  have chromium || have chromium-browser || need chromium chromium
  have lintian || need lintian lintian
  have strace || need strace strace
  have systemd-analyze || need "systemd-analyze (systemd)" systemd
  have script || need "script (util-linux)" bsdutils
  have setpriv || need "setpriv (util-linux)" util-linux
  have iconv || need iconv libc-bin
  have dosbox || need "DOSBox" dosbox
fi
if [ "$target" = bench ] && have "${CXX:-c++}"; then
  has_header benchmark/benchmark.h || need "Google Benchmark" libbenchmark-dev
fi

new_arch=""
if [ -n "$arch" ]; then
  have "$triplet-g++" || need "g++ for $arch" "g++-$triplet"
  # The target's own packages, for dpkg-shlibdeps and the tests.
  dpkg --print-foreign-architectures 2>/dev/null | grep -qx "$arch" ||
    new_arch=$arch
  dpkg -s "libc6:$arch" >/dev/null 2>&1 || need "libc6:$arch" "libc6:$arch"
  if [ "$target" = test ]; then
    dpkg -s "libgtest-dev:$arch" >/dev/null 2>&1 ||
      need "GoogleTest for $arch" "libgtest-dev:$arch"
    dpkg -s "libstdc++6:$arch" >/dev/null 2>&1 ||
      need "the C++ runtime for $arch" "libstdc++6:$arch"
    qemu=qemu-$(echo "$triplet" | sed 's/-linux.*//')
    have "$qemu" || need "$qemu (qemu-user)" qemu-user
  fi
fi

[ -z "$missing" ] && exit 0

if ! have apt-get; then
  echo "Please install:$missing" >&2
  exit 1
fi
echo "Installing:$packages"
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif have sudo; then
  sudo=sudo
else
  echo "Please install these Debian packages as root:$packages" >&2
  exit 1
fi
if [ -n "$new_arch" ]; then
  echo "Adding the Debian architecture $new_arch (multiarch)"
  $sudo dpkg --add-architecture "$new_arch"
  $sudo apt-get update -q
fi
# A fresh package list only when the cached one lacks something.
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $packages ||
  { $sudo apt-get update -q &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $packages; }
