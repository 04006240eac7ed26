#!/bin/sh
# Checks the tools, headers and libraries a make target needs, and installs
# only what is missing: with apt-get where there is one (as root, or
# through sudo), else by printing the missing pieces and exiting 1.
#
# Every check looks for a file (a program on PATH, a header under an
# include root, a library archive), so none needs a compiler: the whole
# list is known before anything is installed, and one apt-get call asks
# for all of it. After installing, every check runs again, and anything
# still missing stops the script with its list.
#
# Usage: tools/deps.sh build|test|package|bench [ARCH]
# With ARCH (arm64, armhf), also what a cross build for that Debian
# architecture needs: its cross compiler, its libraries through multiarch,
# and qemu-user to run its tests; with win64 or win32, MinGW-w64 and, for
# the tests, Wine.
# QUORL_INCLUDE_ROOTS and QUORL_LIB_ROOT (for tests) replace the folders
# searched for headers (/usr/include /usr/local/include) and for clang's
# runtime (/usr/lib).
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
  win64) triplet=x86_64-w64-mingw32 ;;
  win32) triplet=i686-w64-mingw32 ;;
  *) echo "$0: unknown architecture $arch; known: arm64, armhf, win64, win32" >&2; exit 2 ;;
esac
include_roots=${QUORL_INCLUDE_ROOTS:-/usr/include /usr/local/include}
lib_root=${QUORL_LIB_ROOT:-/usr/lib}

have() { command -v "$1" >/dev/null 2>&1; }
# has_header HEADER: HEADER lies under one of the include roots
has_header() {
  for root in $include_roots; do
    [ -f "$root/$1" ] && return 0
  done
  return 1
}
# has_clang_runtime NAME: clang's runtime archive NAME for this machine
# (libFuzzer, AddressSanitizer) is installed for some clang version
has_clang_runtime() {
  for archive in "$lib_root"/llvm-*/lib/clang/*/lib/linux/libclang_rt."$1"-"$(uname -m)".a; do
    [ -f "$archive" ] && return 0
  done
  return 1
}
# The package of clang's runtime for the clang on PATH: versioned as that
# clang is, else the default version's.
clang_runtime_package() {
  version=""
  if have clang++; then
    version=$(clang++ --version 2>/dev/null |
      sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
  fi
  if [ -n "$version" ]; then
    echo "libclang-rt-$version-dev"
  else
    echo libclang-rt-dev
  fi
}

missing=""    # common names, for people
packages=""   # Debian's package names, for apt-get
need() {      # need NAME PACKAGE: record a missing piece
  missing="$missing
  $1"
  case " $packages " in
    *" $2 "*) ;;
    *) packages="$packages $2" ;;
  esac
}

# Fills `missing` and `packages` with everything not there now.
check_all() {
  missing=""
  packages=""
  new_arch=""
  have cmake || need cmake cmake
  have "${CXX:-c++}" || need "a C++ compiler (g++)" g++
  has_header nlohmann/json.hpp || need "nlohmann-json" nlohmann-json3-dev

  if [ "$target" = test ] || [ "$target" = package ]; then
    have dpkg-shlibdeps || need "dpkg-shlibdeps (dpkg-dev)" dpkg-dev
  fi
  if [ "$target" = test ]; then
    has_header gtest/gtest.h || need "GoogleTest" libgtest-dev
    have clang++ || need "clang" clang
    # libFuzzer and the sanitizers' runtime: only recommended by clang's
    # packages, so asked for by name.
    if ! has_clang_runtime fuzzer || ! has_clang_runtime asan; then
      need "libFuzzer and AddressSanitizer (clang's runtime)" \
        "$(clang_runtime_package)"
    fi
    have groff || need groff groff-base
    have python3 || need python3 python3
    have chromium || have chromium-browser || need chromium chromium
    have lintian || need lintian lintian
    have systemd-analyze || need "systemd-analyze (systemd)" systemd
    have logrotate || [ -x /usr/sbin/logrotate ] || need logrotate logrotate
    have script || need "script (util-linux)" bsdutils
    have setpriv || need "setpriv (util-linux)" util-linux
    # In /usr/sbin, which a user's PATH often lacks.
    have useradd || [ -x /usr/sbin/useradd ] || need "useradd (passwd)" passwd
    have iconv || need iconv libc-bin
    have dosbox || need "DOSBox" dosbox
    have setfacl || need "setfacl (acl)" acl
    have mkfs.exfat || [ -x /usr/sbin/mkfs.exfat ] || need "mkfs.exfat (exfatprogs)" exfatprogs
    have mount.exfat-fuse || [ -x /usr/sbin/mount.exfat-fuse ] || need "exFAT over FUSE" exfat-fuse
    [ -f /usr/lib/python3/dist-packages/fusepy.py ] || need "fusepy (a FUSE file system in Python)" python3-fusepy
  fi
  if [ "$target" = bench ]; then
    has_header benchmark/benchmark.h || need "Google Benchmark" libbenchmark-dev
  fi

  case "$arch" in
    win64|win32)
      have "$triplet-g++-posix" ||
        need "MinGW-w64 g++ for $arch" "g++-mingw-w64-$(echo "$triplet" | sed 's/-w64-mingw32//; s/_/-/')-posix"
      have groff || need groff groff-base
      if [ "$target" = test ] && [ "$arch" = win64 ]; then
        have wine64 || [ -x /usr/lib/wine/wine64 ] || need "Wine (wine64)" wine64
        # GoogleTest, built from its sources for Windows.
        [ -f /usr/src/googletest/CMakeLists.txt ] || need "GoogleTest's sources" googletest
      fi
      if [ "$target" = test ] && [ "$arch" = win32 ]; then
        # 32-bit Wine, from the i386 architecture through multiarch.
        dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386 ||
          new_arch=i386
        [ -x /usr/lib/wine/wine ] || need "32-bit Wine (wine32:i386)" wine32:i386
        [ -f /usr/src/googletest/CMakeLists.txt ] || need "GoogleTest's sources" googletest
      fi
      return 0 ;;
  esac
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
}

check_all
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
# A fresh package list only when the cached one lacks something (a fresh
# minimal system has none at all).
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $packages ||
  { $sudo apt-get update -q &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $packages; } ||
  { echo "apt-get could not install:$packages" >&2; exit 1; }

asked=$packages
check_all
if [ -n "$missing" ]; then
  echo "Still missing after installing$asked:$missing" >&2
  exit 1
fi
