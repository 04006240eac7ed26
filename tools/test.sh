#!/bin/sh
# Builds and runs every test: a short bounded fuzz of the two input readers,
# strict builds with g++ and clang, the installed and uninstalled files, the
# man page, the Debian package under lintian, the systemd templates,
# the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# the whole suite in the strict build, the arm64 and armhf builds (their
# packages, their suites under qemu-user and their outputs), and the
# Windows builds (their zips, and the 64-bit one under Wine).
# Usage: tools/test.sh [BUILD-FOLDER]
set -eu
build=${1:-build}
jobs=$(nproc 2>/dev/null || echo 2)
fuzz_seconds=${QUORL_FUZZ_SECONDS:-15}

sh tools/deps.sh test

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

echo "== Strict builds with g++ and clang"
cmake -S . -B "$build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORL_WERROR=ON >/dev/null
cmake --build "$build/test" -j "$jobs"
CXX=clang++ cmake -S . -B "$build/clang" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORL_WERROR=ON >/dev/null
cmake --build "$build/clang" -j "$jobs"

echo "== One version everywhere"
sh tools/version_check.sh "$build/test"
version=$(cat "$build/test/version.txt")

echo "== Installing to a scratch prefix, checking the man page, uninstalling"
prefix=$(mktemp -d)
units=$(mktemp -d)
trap 'rm -rf "$prefix" "$units"' EXIT
sh tools/install.sh "$build/test" "$prefix/usr" >/dev/null
test -x "$prefix/usr/bin/quorl-bulletin"
page="$prefix/usr/share/man/man1/quorl-bulletin.1.gz"
test -f "$page"
warnings=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
# cron runs with PATH=/usr/bin:/bin: every example names the program whole.
cron_lines=$(zcat "$page" | LC_ALL=C groff -man -Tascii -P-cbou 2>/dev/null |
  grep -E '^ *[0-9*]+ +[0-9*]+ +\* +\* +\* ')
test -n "$cron_lines"
if echo "$cron_lines" | grep -v -E ' /usr(/local)?/bin/quorl-bulletin( |$)'; then
  echo "a cron example does not name the program by its full path" >&2
  exit 1
fi
# Run from cron's home folder, a line must name the game and its drive.
if echo "$cron_lines" | grep -v -E ' -C [^ ]+ .*--drive [A-Z]='; then
  echo "a cron example does not name the game's folder (-C) and drive" >&2
  exit 1
fi
# The web page set-up, followed as shown.
if [ "$(id -u)" -eq 0 ]; then
  sh tools/web_setup_check.sh "$build/test/quorl-bulletin" "$page"
fi
sh tools/uninstall.sh "$build/test" "$prefix/usr" >/dev/null
if [ -e "$prefix/usr" ]; then
  echo "left behind by uninstall:" >&2
  find "$prefix/usr" >&2
  exit 1
fi
echo "installed, man page renders cleanly, uninstalled without a trace"

echo "== The systemd templates"
grep -q '^ExecStart=/usr/bin/quorl-bulletin -C ${GAME} $OPTIONS$' \
  packaging/systemd/quorl-bulletin@.service
# An instance of each, verified as installed, with the program where the
# service expects it and the player file named by a drop-in as the
# template's comment says.
sed -e "s|^ExecStart=/usr/bin/quorl-bulletin|ExecStart=$(pwd)/$build/test/quorl-bulletin|" \
  -e "s|^ExecStartPre=/usr/lib/quorl-bulletin/settings-check|ExecStartPre=$(pwd)/packaging/settings-check|" \
  packaging/systemd/quorl-bulletin@.service >"$units/quorl-bulletin@.service"
cp packaging/systemd/quorl-bulletin@.timer packaging/systemd/quorl-bulletin@.path "$units/"
mkdir "$units/quorl-bulletin@mygame.path.d"
printf '[Path]\nPathChanged=/srv/dos/c/DOORS/QUORL/PLAYER.DAT\n' \
  >"$units/quorl-bulletin@mygame.path.d/player.conf"
systemd-analyze verify --man=no "$units/quorl-bulletin@mygame.service" \
  "$units/quorl-bulletin@mygame.timer" "$units/quorl-bulletin@mygame.path"
# The example settings are what the service reads: two variables.
[ "$(grep -c -E '^(GAME|OPTIONS)=' packaging/game.conf)" = 2 ]
PATH="$PATH:/usr/sbin" logrotate --debug --state "$units/state" packaging/logrotate >/dev/null 2>&1 ||
  { PATH="$PATH:/usr/sbin" logrotate --debug --state "$units/state" packaging/logrotate; exit 1; }
# Sandboxed: an exposure of 5.0 or lower.
exposure=$(systemd-analyze security --offline=yes "$units/quorl-bulletin@mygame.service" 2>/dev/null |
  sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
[ -n "$exposure" ] && awk -v e="$exposure" 'BEGIN { exit !(e <= 5.0) }' ||
  { echo "the service's exposure is ${exposure:-unknown}, above 5.0" >&2; exit 1; }
# The settings that a run as root follows are root's alone, or no run.
sh tools/settings_check_test.sh
echo "systemd-analyze verify: an instance of the service, timer and path templates is sound (exposure $exposure); the settings check refuses settings others may change; logrotate takes its file"

echo "== The Debian package"
rm -f "$build"/quorl-bulletin_*.deb
make --no-print-directory package BUILD="$build" >/dev/null
for deb in "$build"/quorl-bulletin_"$version"_*.deb; do
  sh tools/check_deb.sh "$deb"
  for file in ./usr/lib/systemd/system/quorl-bulletin@.service \
    ./usr/lib/systemd/system/quorl-bulletin@.timer \
    ./usr/lib/systemd/system/quorl-bulletin@.path \
    ./usr/share/doc/quorl-bulletin/examples/game.conf \
    ./usr/lib/quorl-bulletin/settings-check \
    ./etc/logrotate.d/quorl-bulletin; do
    dpkg-deb -c "$deb" | grep -q " $file\$" ||
      { echo "$deb lacks $file" >&2; exit 1; }
  done
  dpkg-deb -I "$deb" conffiles | grep -qx /etc/logrotate.d/quorl-bulletin
  sh tools/purge_check.sh "$deb"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
    { echo "$deb: not version $version" >&2; exit 1; }
done

echo "== Whole suite under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B "$build/asan" -DCMAKE_BUILD_TYPE=Debug -DQUORL_SANITIZE=ON \
  -DQUORL_WERROR=ON >/dev/null
cmake --build "$build/asan" -j "$jobs"
ctest --test-dir "$build/asan" -j "$jobs" --output-on-failure

echo "== Whole suite"
ctest --test-dir "$build/test" -j "$jobs" --output-on-failure

# Raspberry Pi builds: arm64 and armhf, packaged, tested under qemu-user,
# where Debian has cross compilers for both (an amd64 machine).
machine=$(dpkg --print-architecture 2>/dev/null || uname -m)
if [ "$machine" = amd64 ]; then
  sh tools/cross_check.sh "$build" arm64 armhf
  cross="the arm64 and armhf builds under qemu-user"

  # Windows: both builds strict, packaged and checked for DLLs, and each
  # run under Wine as a Windows sysop would: the 64-bit one under wine64,
  # the 32-bit one under 32-bit Wine where it can be installed here.
  sh tools/deps.sh test win64
  sh tools/deps.sh package win32
  wine32=yes
  sh tools/deps.sh test win32 || wine32=""
  for win in win64 win32; do
    echo "== The $win build"
    tests=ON
    [ "$win" = win32 ] && [ -z "$wine32" ] && tests=OFF
    cmake -S . -B "$build/$win" -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/$win.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DQUORL_TESTS=$tests -DQUORL_WERROR=ON >/dev/null
    # The tests are listed under Wine, in the prefix they later run in.
    WINEPREFIX="$(pwd)/$build/$win/wine" cmake --build "$build/$win" -j "$jobs"
    sh tools/package_windows.sh "$build/$win" "$win" "$build"
  done
  echo "== The suite of the win64 build under Wine (all but the tests of POSIX itself)"
  # Wine now and then fails to start a test's process at all (it ends at
  # once, having printed nothing): such a test is run once more.
  WINEPREFIX="$(pwd)/$build/win64/wine" ctest --test-dir "$build/win64" -j "$jobs" --output-on-failure --repeat until-pass:2
  WINEPREFIX="$(pwd)/$build/win64/wine" sh tools/windows_check.sh "$build/win64" "$build/test/quorl-bulletin"
  if [ -n "$wine32" ]; then
    echo "== The suite of the win32 build under 32-bit Wine"
    WINEPREFIX="$(pwd)/$build/win32/wine" ctest --test-dir "$build/win32" -j "$jobs" --output-on-failure --repeat until-pass:2
    WINEPREFIX="$(pwd)/$build/win32/wine" QUORL_WINE=/usr/lib/wine/wine \
      sh tools/windows_check.sh "$build/win32" "$build/test/quorl-bulletin"
    cross="$cross, the win64 and win32 builds under Wine"
  else
    echo "== The win32 build is not run: 32-bit Wine cannot be installed here"
    cross="$cross, the win64 and win32 builds (win64 under Wine)"
  fi
else
  echo "== Skipping the arm64 and armhf cross check: Debian's cross compilers for both run only on amd64, and this machine is $machine"
  cross="no cross check (not on amd64)"
fi

echo "== All passed: fuzzing, strict g++ and clang builds, install and uninstall, man page, systemd templates, Debian package under lintian, the suite under ASan+UBSan and in the strict build, $cross"
