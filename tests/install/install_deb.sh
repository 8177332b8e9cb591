#!/bin/bash
# The .deb that CPack builds: its control fields (name, version, this machine's
# architecture, the SDL library among the dependencies), its files in their places,
# owned by root, with the programs executable; its copyright file and changelog; no
# .comment sections; lintian --pedantic finds nothing but informational tags (and the
# placeholder address, when the build has it); apt accepts it (a simulation, when apt is
# there). Unpacked into a temporary folder, its launcher works from there as it is:
# the first run makes the user's folder and an empty list, says so, and shows the
# runner's menu; "Wyjscie" ends it with status 0.
# Usage: bash install_deb.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$(realpath "$1")
. "$(dirname "$0")/../window/lib/acceptance.sh"
acc_begin install_deb "$build/solberiantus" "$build/solberiantus-headless" "$2"

# The project's own CPack configuration, less the step CPack runs first in a Makefile tree:
# "make preinstall", a build of every target, in the very tree the other tests run from at
# the same time. A source changed since the build made it relink their programs under them
# (a companion half written as it was installed). The package is of the build as it is;
# a Ninja tree has no such step.
cat >"$work/CPackConfig.cmake" <<EOF
include("$build/CPackConfig.cmake")
set(CPACK_CMAKE_GENERATOR Ninja)
EOF
cpack --config "$work/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work/package/"*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "cpack made no single .deb: $(ls "$work/package")"
deb=${debs[0]}

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[[ $(dpkg-deb -f "$deb" Package) == solberiantus ]] || fail "the package is not called solberiantus"
[[ -n $version && $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is not '$version'"
[[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] || fail "the package is not for this architecture"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-2\.0-0' || fail "the package does not depend on SDL: $(dpkg-deb -f "$deb" Depends)"
[[ -n $(dpkg-deb -f "$deb" Description) ]] || fail "the package has no description"

dpkg-deb -c "$deb" >"$work/contents"
expected=(
  "-rwxr-xr-x ./usr/bin/solberiantus"
  "-rwxr-xr-x ./usr/libexec/solberiantus/solberiantus"
  "-rwxr-xr-x ./usr/libexec/solberiantus/solberiantus-cli"
  "-rwxr-xr-x ./usr/libexec/solberiantus/solberiantus-message"
  "-rw-r--r-- ./usr/libexec/solberiantus/solberiantus-notify.so"
  "-rw-r--r-- ./usr/libexec/solberiantus/solberiantus-ics.so"
  "-rw-r--r-- ./usr/share/solberiantus/bgi/EGAVGA.BGI"
  "-rw-r--r-- ./usr/share/solberiantus/bgi/LITT.CHR"
  "-rw-r--r-- ./usr/share/applications/solberiantus.desktop"
  "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/solberiantus.svg"
  "-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/solberiantus.png"
  "-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/solberiantus.png"
  "-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/solberiantus.png"
  "-rw-r--r-- ./usr/share/icons/hicolor/64x64/apps/solberiantus.png"
  "-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/solberiantus.png"
  "-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/solberiantus.png"
  "-rw-r--r-- ./usr/share/man/man1/solberiantus.1.gz"
  "-rw-r--r-- ./usr/share/man/pl/man1/solberiantus.1.gz"
  "-rw-r--r-- ./usr/share/locale/pl/LC_MESSAGES/solberiantus.mo"
  "-rw-r--r-- ./usr/share/locale/en/LC_MESSAGES/solberiantus.mo"
  "-rw-r--r-- ./usr/share/bash-completion/completions/solberiantus"
  "-rw-r--r-- ./usr/share/zsh/vendor-completions/_solberiantus"
  "-rw-r--r-- ./usr/share/fish/vendor_completions.d/solberiantus.fish"
  "-rw-r--r-- ./usr/share/doc/solberiantus/copyright"
  "-rw-r--r-- ./usr/share/doc/solberiantus/changelog.gz"
)
for entry in "${expected[@]}"; do
  awk -v mode="${entry% *}" -v path="${entry#* }" '$1 == mode && $6 == path { found = 1 } END { exit !found }' \
    "$work/contents" || fail "the package lacks $entry: $(cat "$work/contents")"
done
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$work/contents" >"$work/owners" ||
  fail "files not owned by root: $(cat "$work/owners")"

# The documents: a machine-readable copyright file under the MIT (Expat) licence, and
# NEWS.md as a Debian changelog whose newest entry is this version.
dpkg-deb -x "$deb" "$work/root"
doc=$work/root/usr/share/doc/solberiantus
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
  grep -qx 'License: Expat' "$doc/copyright" || fail "the copyright file is not machine-readable under Expat"
[[ $(zcat "$doc/changelog.gz" | sed -n 1p) == "solberiantus ($version) unstable; urgency=medium" ]] ||
  fail "the changelog does not start with $version: $(zcat "$doc/changelog.gz" | head -n 1)"
for program in solberiantus solberiantus-cli solberiantus-message solberiantus-notify.so solberiantus-ics.so; do
  ! grep -q '\.comment' <<<"$(readelf -S "$work/root/usr/libexec/solberiantus/$program")" ||
    fail "$program keeps its .comment section"
done

# lintian --pedantic: nothing but informational tags, and with the placeholder maintainer
# (no real address) the tags about that address.
if command -v lintian >/dev/null; then
  status=0
  lintian --fail-on none --pedantic --display-info --display-experimental "$deb" >"$work/lintian.log" 2>"$work/lintian.err" ||
    status=$?
  ((status == 0)) || fail "lintian could not check the package ($status): $(cat "$work/lintian.err")"
  allowed='^I: '
  if [[ $(dpkg-deb -f "$deb" Maintainer) == *'<solberiantus@localhost>' ]]; then
    grep -q '^E: solberiantus: bogus-mail-host Maintainer solberiantus@localhost$' "$work/lintian.log" ||
      fail "lintian did not flag the placeholder address: $(cat "$work/lintian.log")"
    allowed='^(I: |E: solberiantus: bogus-mail-host(-in-debian-changelog)? )'
  fi
  grep -Ev "$allowed" "$work/lintian.log" >"$work/lintian.bad" &&
    fail "lintian --pedantic reports more than it may: $(cat "$work/lintian.bad")"
fi

if command -v apt-get >/dev/null; then
  apt-get install -s "$deb" >"$work/apt.log" 2>&1 && grep -q '^Inst solberiantus' "$work/apt.log" ||
    fail "apt would not install the package: $(tail -n 5 "$work/apt.log")"
fi

# ---- unpacked, the launcher runs from where it lies
window=$work/root/usr/bin/solberiantus
start_xvfb 640x480
make_folder "$work/reference"
: >"$work/reference/urodziny.dat"
run_runner "$work/reference" "$(date +%F)" "" --shots "$work/reference/shots"
rgb "$work/reference/shots/0001.png" "$work/menu.rgb"
mkdir -p "$work/home" "$work/start"
start_window "$work/start" HOME="$work/home" XDG_DATA_HOME=
shows "$work/menu.rgb" 15 || fail "the unpacked program never showed the runner's menu: $(keep_evidence "$work/menu.rgb" menu)"
send down down down down enter
wait_exit 10
[[ $status == 0 ]] || fail "Wyjscie ended the unpacked program with $status"
folder=$work/home/.local/share/solberiantus
[[ -f $folder/urodziny.dat && ! -s $folder/urodziny.dat ]] || fail "the first run made no empty list in $folder"
grep -qF "$folder/urodziny.dat" "$work/start/window.out" || fail "the first run did not say it made the list"
note "PASS: $(basename "$deb"), $(stat -c %s "$deb") bytes, Depends: $(dpkg-deb -f "$deb" Depends)"
