#!/bin/sh
# One version everywhere: the release in CMakeLists.txt is the one the
# manual page, both changelogs and every document name, and the program
# tells it, with "+git" and the commit for a build that is no release.
# Usage: tools/version_check.sh BUILD-FOLDER
set -eu
build=$1
release=$(sed -n 's/^project(quorl-bulletin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
full=$(cat "$build/version.txt")
fail() { echo "version check: $*" >&2; exit 1; }

case "$full" in
  "$release" | "$release"+git[0-9]*.[0-9a-f]*) ;;
  *) fail "the build tells $full, not $release or $release+git..." ;;
esac
[ "$("$build/quorl-bulletin" --version)" = "quorl-bulletin $full" ] ||
  fail "--version does not say quorl-bulletin $full"
grep -q "^\.TH QUORL-BULLETIN 1 [0-9-]* \"quorl-bulletin $release\"" man/quorl-bulletin.1 ||
  fail "the manual page's title is not of $release"
grep -q "^## \[$release\]" CHANGELOG.md || fail "CHANGELOG.md has no entry for $release"
head -1 packaging/changelog | grep -q "^quorl-bulletin ($release) " ||
  fail "packaging/changelog does not start with $release"
# Every document that names a version of the program names this one.
others=$(grep -n -o -E 'quorl[-\\]*bulletin[ _-][0-9]+\.[0-9]+\.[0-9]+' \
  README.md man/quorl-bulletin.1 packaging/windows/*.txt* 2>/dev/null |
  grep -v -E "[ _-]$release\$" || true)
[ -z "$others" ] || fail "documents name another version:
$others"
echo "version $release ($full in this build) in CMake, --version, the man page, both changelogs and the documents"
