#!/bin/sh
# Runs tools/deps.sh as on a bare system: a PATH with no compiler, no
# clang and none of the test tools, include and library roots with no
# headers and no clang runtime, and an apt-get stand-in that records what
# it is asked for and installs nothing. deps.sh must ask for everything in
# one call, with the header and runtime packages beside the compilers, and
# then fail with the list of what is still missing.
# Usage: tools/deps_test.sh [SOURCE-FOLDER]
set -eu
source=${1:-.}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/include" "$scratch/lib"

# Only the basic tools that every Debian system has.
for tool in sh sed grep id uname mktemp rm cat head env tr; do
  real=$(command -v "$tool")
  ln -s "$real" "$scratch/bin/$tool"
done
cat >"$scratch/bin/apt-get" <<EOF
#!/bin/sh
echo "\$*" >>"$scratch/apt-calls"
EOF
cat >"$scratch/bin/sudo" <<'EOF'
#!/bin/sh
exec "$@"
EOF
chmod +x "$scratch/bin/apt-get" "$scratch/bin/sudo"

status=0
PATH="$scratch/bin" QUORL_INCLUDE_ROOTS="$scratch/include" \
  QUORL_LIB_ROOT="$scratch/lib" CXX= \
  sh "$source/tools/deps.sh" test >"$scratch/out" 2>&1 || status=$?

fail() {
  echo "deps_test: $1" >&2
  sed 's/^/  /' "$scratch/out" >&2
  [ -f "$scratch/apt-calls" ] && sed 's/^/  apt-get /' "$scratch/apt-calls" >&2
  exit 1
}

[ "$status" -ne 0 ] || fail "deps.sh succeeded though nothing was installed"
installs=$(grep -c '^install ' "$scratch/apt-calls" || true)
[ "$installs" -eq 1 ] || fail "expected one install call, got $installs"
call=$(grep '^install ' "$scratch/apt-calls")
for package in cmake g++ nlohmann-json3-dev dpkg-dev libgtest-dev clang \
    libclang-rt-dev groff-base python3 chromium lintian dosbox; do
  case " $call " in
    *" $package "*) ;;
    *) fail "the install call does not ask for $package" ;;
  esac
done
case " $call " in
  *" make "*) fail "the install call asks for make, which started it" ;;
esac
grep -q "Still missing after installing" "$scratch/out" ||
  fail "no list of what is still missing"
for piece in "a C++ compiler (g++)" "nlohmann-json" "GoogleTest" \
    "libFuzzer and AddressSanitizer (clang's runtime)"; do
  grep -qF "$piece" "$scratch/out" || fail "the list does not name $piece"
done
echo "deps.sh asks for everything in one call and names what is still missing"
