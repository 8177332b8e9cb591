#!/bin/bash
# tools/install-packages, which run-demo and .ci/run share, with stand-ins for dpkg-query,
# apt-get, sudo and id: it installs only the missing packages of the needs asked for,
# directly as root, through sudo otherwise, says first what it installs, and refuses with
# the list when it can do neither. Then the demo's configuration (no tests, no benchmarks)
# is made with GoogleTest and Google Benchmark out of CMake's reach, as on a machine
# without them.
# Usage: bash install_packages.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install_packages: FAIL: $*" >&2
  exit 1
}

# The stand-ins, and the few real tools the script uses, alone on PATH.
stubs=$work/stubs
mkdir -p "$stubs"
for tool in bash grep dirname env cat; do ln -s "$(command -v "$tool")" "$stubs/$tool"; done
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/bash
grep -qx "${!#}" "$INSTALLED" && printf 'install ok installed'
exit 0
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/bin/bash
echo "apt-get $* (as $(id -u))" >>"$LOG"
STUB
cat >"$stubs/id" <<'STUB'
#!/bin/bash
echo "$FAKE_UID"
STUB
cat >"$stubs/sudo" <<'STUB'
#!/bin/bash
echo "sudo $1" >>"$LOG"
FAKE_UID=0 exec "$@"
STUB
chmod +x "$stubs"/*
export INSTALLED=$work/installed LOG=$work/log

# run UID NEED...: the script as that user; its output in $out, status in $status.
run() {
  local uid=$1
  shift
  : >"$LOG"
  status=0
  out=$(PATH=$stubs FAKE_UID=$uid "$source/tools/install-packages" "$@" 2>&1) || status=$?
}

printf '%s\n' build-essential pkg-config libpng-dev libnotify-dev libical-dev gettext libgmock-dev >"$INSTALLED"

run 0 build
((status == 0)) || fail "as root: status $status: $out"
[[ $out == "install-packages: installing cmake libsdl2-dev" ]] || fail "as root it said: $out"
[[ $(cat "$LOG") == $'apt-get update (as 0)\napt-get install -y --no-install-recommends cmake libsdl2-dev (as 0)' ]] ||
  fail "as root it ran: $(cat "$LOG")"

run 1000 build
((status == 0)) || fail "as a user: status $status: $out"
[[ $out == "install-packages: installing cmake libsdl2-dev (through sudo)" ]] || fail "as a user it said: $out"
[[ $(grep -c '^sudo ' "$LOG") == 2 && $(grep -c '(as 0)$' "$LOG") == 2 ]] || fail "as a user it ran: $(cat "$LOG")"

run 0 build tests
grep -q ' libgtest-dev ' <<<"$out " || fail "the tests' packages were not asked for: $out"
grep -q ' libgmock-dev' <<<"$out" && fail "an installed package was installed again: $out"

rm "$stubs/sudo"
run 1000 build
((status == 1)) || fail "with neither root nor sudo the status was $status"
[[ $out == "install-packages: not root and no sudo; as root, install: cmake libsdl2-dev" ]] || fail "without sudo it said: $out"
[[ ! -s $LOG ]] || fail "without sudo it ran: $(cat "$LOG")"

printf '%s\n' cmake libsdl2-dev >>"$INSTALLED"
run 1000 build
((status == 0)) && [[ -z $out && ! -s $LOG ]] || fail "with nothing missing it said '$out' and ran '$(cat "$LOG")'"

# The demo's configuration needs neither GoogleTest nor Google Benchmark; the tests' does.
no_test_packages=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
cmake -S "$source" -B "$work/demo-build" -DSOL_TESTS=OFF -DSOL_BENCH=OFF "${no_test_packages[@]}" \
  >"$work/demo.log" 2>&1 || fail "the demo's configuration failed without the test packages: $(tail -n 20 "$work/demo.log")"
cmake -S "$source" -B "$work/test-build" "${no_test_packages[@]}" >"$work/tests.log" 2>&1 &&
  fail "the tests' configuration worked without GoogleTest: the check above proves nothing"
echo "install_packages: PASS"
