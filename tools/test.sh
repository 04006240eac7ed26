#!/bin/sh
# Builds and runs every test: a short bounded fuzz of the two input readers,
# the installed man page, the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the whole suite in a strict build.
# Usage: tools/test.sh [BUILD-FOLDER]
set -eu
build=${1:-build}
jobs=$(nproc 2>/dev/null || echo 2)
fuzz_seconds=${QUORL_FUZZ_SECONDS:-15}

tools/deps.sh test

echo "== Fuzzing the configuration reader and the player-file loader"
CC=clang CXX=clang++ cmake -S . -B "$build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORL_FUZZ=ON -DQUORL_TESTS=OFF >/dev/null
cmake --build "$build/fuzz" -j "$jobs" --target config_fuzzer player_fuzzer
for target in config:config player:players; do
  name=${target%%:*}
  seeds=fuzz/corpus/${target#*:}
  scratch="$build/fuzz/corpus-$name"
  mkdir -p "$scratch"
  "$build/fuzz/${name}_fuzzer" -max_total_time="$fuzz_seconds" -max_len=8192 \
    -rss_limit_mb=2048 -print_final_stats=1 "$scratch" "$seeds" 2>"$build/fuzz/$name.log" ||
    { tail -40 "$build/fuzz/$name.log"; exit 1; }
  grep -E "stat::number_of_executed_units" "$build/fuzz/$name.log" | sed "s/^/$name: /"
done

echo "== Strict build"
cmake -S . -B "$build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORL_WERROR=ON >/dev/null
cmake --build "$build/test" -j "$jobs"

echo "== Installing to a scratch prefix and checking the man page"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build/test" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/quorl-bulletin"
page="$prefix/share/man/man1/quorl-bulletin.1"
test -f "$page"
warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
echo "installed bin/quorl-bulletin and share/man/man1/quorl-bulletin.1; man page renders cleanly"

echo "== Whole suite under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B "$build/asan" -DCMAKE_BUILD_TYPE=Debug -DQUORL_SANITIZE=ON \
  -DQUORL_WERROR=ON >/dev/null
cmake --build "$build/asan" -j "$jobs"
ctest --test-dir "$build/asan" -j "$jobs" --output-on-failure

echo "== Whole suite"
ctest --test-dir "$build/test" -j "$jobs" --output-on-failure
