#!/bin/bash
# The source tarball that CPack makes: it unpacks into solberiantus-VERSION/ with the
# tree's own files and no build folders or git files, and builds there with the README's
# commands, the maintainer set as the README says. The .deb made from that build is
# signed with that address, and lintian --pedantic finds nothing but informational tags;
# the stripped install keeps no .comment section.
# Usage: bash source_tarball.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$(realpath "$1") source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "source_tarball: FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackSourceConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackSourceConfig.cmake")
tarball=$work/out/solberiantus-$version.tar.gz
[[ -n $version && -f $tarball ]] || fail "no solberiantus-$version.tar.gz: $(ls "$work/out")"

tar -tzf "$tarball" >"$work/list"
awk -F/ -v top="solberiantus-$version" '$1 != top { print; bad = 1 } END { exit bad }' "$work/list" >"$work/strays" ||
  fail "entries outside solberiantus-$version/: $(head -n 5 "$work/strays")"
for path in CMakeLists.txt README.md LICENSE NEWS.md bgi/LITT.CHR packaging/copyright tools/font/small_font.txt; do
  grep -qx "solberiantus-$version/$path" "$work/list" || fail "the tarball lacks $path"
done
! grep -E "^solberiantus-$version/(build[^/]*|demo)/|/\.git(/|$)" "$work/list" >"$work/extra" ||
  fail "the tarball holds build or git files: $(head -n 5 "$work/extra")"

# The README's commands, as it gives them (checked here, so the two cannot drift apart).
configure='cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSOL_TESTS=OFF -DSOL_BENCH=OFF'
compile='cmake --build build -j"$(nproc)" --target solberiantus'
package='(cd build && cpack -G DEB)'
for line in "$configure" "$compile" "sudo cmake --install build --strip" "$package" \
            '-DSOL_MAINTAINER="Your Name <you@example.org>"'; do
  grep -qF -- "$line" "$source/README.md" || fail "the README no longer says: $line"
done

mkdir "$work/unpacked"
tar -xzf "$tarball" -C "$work/unpacked"
cd "$work/unpacked/solberiantus-$version"
maintainer="Anna Nowak <anna.nowak@example.org>"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSOL_TESTS=OFF -DSOL_BENCH=OFF -DSOL_MAINTAINER="$maintainer" \
  >"$work/configure.log" 2>&1 || fail "configuring failed: $(tail -n 20 "$work/configure.log")"
cmake --build build -j"$(nproc)" --target solberiantus >"$work/build.log" 2>&1 ||
  fail "building failed: $(tail -n 20 "$work/build.log")"
cmake --install build --strip --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  fail "installing failed: $(cat "$work/install.log")"
for program in solberiantus solberiantus-cli; do
  ! grep -q '\.comment' <<<"$(readelf -S "$work/prefix/libexec/solberiantus/$program")" ||
    fail "the stripped install keeps $program's .comment section"
done
(cd build && cpack -G DEB) >"$work/package.log" 2>&1 || fail "cpack -G DEB failed: $(tail -n 20 "$work/package.log")"
deb=$(echo build/solberiantus_"$version"_*.deb)
[[ -f $deb ]] || fail "no .deb in build/"
[[ $(dpkg-deb -f "$deb" Maintainer) == "$maintainer" ]] || fail "the package's maintainer is $(dpkg-deb -f "$deb" Maintainer)"
grep -qF -- " -- $maintainer  " <<<"$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/solberiantus/changelog.gz | zcat)" ||
  fail "the changelog is not signed by $maintainer"
if command -v lintian >/dev/null; then
  status=0
  lintian --fail-on none --pedantic --display-info --display-experimental "$deb" >"$work/lintian.log" 2>"$work/lintian.err" ||
    status=$?
  ((status == 0)) || fail "lintian could not check the package ($status): $(cat "$work/lintian.err")"
  grep -v '^I: ' "$work/lintian.log" >"$work/lintian.bad" &&
    fail "with a real address lintian --pedantic reports: $(cat "$work/lintian.bad")"
fi
echo "source_tarball: PASS: $(basename "$tarball"), $(wc -l <"$work/list") entries, built and packaged"
