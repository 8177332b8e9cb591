#!/bin/bash
# The window program alone needs no libpng: configured as the README says, with libpng
# out of CMake's reach, it configures, builds and installs; the program links no libpng,
# the icon is installed as its SVG only, and no runner is made. The tests still need it:
# asked for, the same configuration fails and says so.
# Usage: bash without_libpng.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "without_libpng: FAIL: $*" >&2
  exit 1
}

# CMAKE_DISABLE_FIND_PACKAGE_PNG: find_package(PNG) finds nothing, as on a machine
# without libpng-dev.
cmake -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DSOL_TESTS=OFF -DSOL_BENCH=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON >"$work/configure.log" 2>&1 ||
  fail "configuring without libpng failed: $(tail -n 20 "$work/configure.log")"
grep -q 'No libpng' "$work/configure.log" || fail "the configuration did not say what it leaves out"
cmake --build "$work/build" -j"$(nproc)" --target solberiantus >"$work/build.log" 2>&1 ||
  fail "building without libpng failed: $(tail -n 20 "$work/build.log")"
! grep -qi 'png' "$work/build/CMakeFiles/solberiantus.dir/link.txt" || fail "the program's link names libpng"
! grep -rl --include='*.d' '/png\.h' "$work/build" >"$work/png-users" ||
  fail "sources built for the program include png.h: $(cat "$work/png-users")"
! grep -qi 'libpng' <<<"$(readelf -d "$work/build/solberiantus")" || fail "the program needs libpng"
[[ ! -e $work/build/solberiantus-headless ]] || fail "a runner was made without libpng"
cmake --install "$work/build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  fail "installing without libpng failed: $(cat "$work/install.log")"
[[ -x $work/prefix/libexec/solberiantus/solberiantus && -f $work/prefix/share/icons/hicolor/scalable/apps/solberiantus.svg ]] ||
  fail "the install lacks the program or the SVG icon"
[[ -z $(find "$work/prefix" -name '*.png') ]] || fail "PNG files installed without libpng: $(find "$work/prefix" -name '*.png')"

if cmake -S "$source" -B "$work/tests" -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON >"$work/tests.log" 2>&1; then
  fail "the tests configured without libpng"
fi
grep -q 'PNG' "$work/tests.log" || fail "configuring the tests without libpng did not name it: $(tail -n 5 "$work/tests.log")"
echo "without_libpng: PASS"
