#!/bin/bash
# The installed companion starts on the C and C++ runtimes alone: ldd of
# libexec/solberiantus/solberiantus-cli names nothing else, and the commands that do not
# notify or write iCalendar load nothing else as they run (the loader's own account,
# LD_DEBUG=files). The notification and iCalendar modules lie beside it, not executable,
# with all their libraries found; export --format ics loads libical through its module and
# writes the event. Without the modules (a tree copied without them) only remind and
# export --format ics fail, with 69 and one line naming the module; remind still prints
# the reminder, and the ics export makes no file.
# Usage: bash companion_libraries.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A home of its own: the reminders read the user's own name days (~/.config), which
# whoever runs the tests, or another test beside it, may have.
mkdir "$work/home"
export HOME=$work/home
unset XDG_CONFIG_HOME XDG_DATA_HOME
fail() {
  echo "companion_libraries: FAIL: $*" >&2
  exit 1
}

prefix="$work/the prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed: $(cat "$work/install.log")"
folder=$prefix/libexec/solberiantus
cli=$folder/solberiantus-cli

# ---- ldd: the loader, the vDSO, libc, libm, libstdc++, libgcc_s, and nothing more
ldd "$cli" >"$work/ldd" 2>&1 || fail "ldd failed on the companion: $(cat "$work/ldd")"
runtimes='^(linux-vdso\.so\.1|linux-gate\.so\.1|ld-linux[-a-z0-9_.]*\.so\.[0-9]+|libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1)$'
while read -r name _; do
  [[ $(basename "$name") =~ $runtimes ]] || fail "the companion links $name beyond the C and C++ runtimes: $(cat "$work/ldd")"
done <"$work/ldd"
grep -q 'libc\.so\.6' "$work/ldd" && grep -q 'libstdc++\.so\.6' "$work/ldd" || fail "ldd did not list the runtimes: $(cat "$work/ldd")"

# (ldd's output is read whole before grep looks at it: in "ldd | grep -q" under pipefail,
# grep may find its line and go before the loader has written its last one, which the
# loader then dies of, SIGPIPE, and the check fails, now and then on a loaded machine.)
declare -A libraries
for module in solberiantus-notify.so solberiantus-ics.so; do
  [[ -f $folder/$module ]] || fail "no $module beside the companion"
  [[ $(stat -c %a "$folder/$module") == 644 ]] || fail "$module is $(stat -c %a "$folder/$module"), not 644"
  libraries[$module]=$(ldd "$folder/$module") || fail "ldd failed on $module: ${libraries[$module]}"
  ! grep -q 'not found' <<<"${libraries[$module]}" || fail "$module lacks a library: ${libraries[$module]}"
done
grep -q 'libnotify\.so' <<<"${libraries[solberiantus-notify.so]}" || fail "the notification module does not link libnotify"
grep -q 'libical\.so' <<<"${libraries[solberiantus-ics.so]}" || fail "the iCalendar module does not link libical"

# A list of one record written byte by byte: "Jan", "Lis", no nickname, 15 January 1980.
{ printf '\003Jan'; head -c 252 /dev/zero; printf '\003Lis'; head -c 252 /dev/zero; head -c 256 /dev/zero
  printf '\017\000\001\000\274\007'; } >"$work/l.dat"

# loaded COMMAND...: the shared objects that the loader opened while the command ran.
loaded() {
  (cd "$work" && LD_DEBUG=files LD_DEBUG_OUTPUT="$work/debug" "$@" >/dev/null 2>&1) || true
  sed -n 's/.*file=\([^ ]*\) .*/\1/p' "$work"/debug.* | sort -u
  rm -f "$work"/debug.*
}
for args in "upcoming --date 2024-01-14" "export --format csv" "export --format vcf" "check" "list"; do
  # shellcheck disable=SC2086  # the arguments' words
  libraries=$(loaded "$cli" $args --file "$work/l.dat")
  ! grep -Eq 'glib|gobject|gio|notify|ical|icu' <<<"$libraries" || fail "'$args' loaded: $libraries"
done
grep -q 'libical' <<<"$(loaded "$cli" export --format ics --file "$work/l.dat")" ||
  fail "export --format ics did not load libical through its module"

status=0
SOURCE_DATE_EPOCH=0 "$cli" export --format ics --file "$work/l.dat" >"$work/out.ics" 2>"$work/err" || status=$?
((status == 0)) && grep -q $'^DTSTART;VALUE=DATE:19800115\r$' "$work/out.ics" &&
  grep -q $'^SUMMARY:Urodziny Jan Lis\r$' "$work/out.ics" || fail "export --format ics ended with $status: $(cat "$work/err")"

# ---- the same tree without its modules
bare="$work/bare"
cp -a "$prefix" "$bare"
rm "$bare/libexec/solberiantus/"*.so
bare_cli=$bare/libexec/solberiantus/solberiantus-cli
# The reminders' words in Polish, from the installed catalogue and the build's compiled locale.
polish=(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=pl_PL.UTF-8 "LOCPATH=$build/test-locales")
status=0
"${polish[@]}" "$bare_cli" upcoming --date 2024-01-14 --file "$work/l.dat" >"$work/out" 2>"$work/err" || status=$?
((status == 0)) && [[ $(cat "$work/out") == 'jutro  Jan Lis, kończy 44 lata' && ! -s $work/err ]] ||
  fail "without the modules upcoming ended with $status: $(cat "$work/out" "$work/err")"
status=0
"$bare_cli" export --format csv --file "$work/l.dat" >"$work/out" 2>"$work/err" || status=$?
((status == 0)) && [[ $(cat "$work/out") == $'First Name,Last Name,Nickname,Birthday\r\nJan,Lis,,1980-01-15\r' ]] ||
  fail "without the modules export --format csv ended with $status: $(cat "$work/err")"
status=0
"$bare_cli" export --format ics --file "$work/l.dat" -o "$work/none.ics" >"$work/out" 2>"$work/err" || status=$?
((status == 69)) || fail "without its module export --format ics ended with $status, not 69: $(cat "$work/err")"
[[ $(wc -l <"$work/err") == 1 ]] && grep -q '^solberiantus: the iCalendar module cannot be loaded: .*solberiantus-ics\.so' "$work/err" ||
  fail "without its module export --format ics said '$(cat "$work/err")'"
[[ ! -s $work/out && ! -e $work/none.ics ]] || fail "without its module export --format ics wrote something"
[[ -z $(find "$work" -maxdepth 1 -name '*none.ics*') ]] || fail "without its module export left a file"
status=0
env -u DBUS_SESSION_BUS_ADDRESS "${polish[@]}" "$bare_cli" remind --date 2024-01-14 --file "$work/l.dat" >"$work/out" 2>"$work/err" || status=$?
((status == 69)) || fail "without its module remind ended with $status, not 69: $(cat "$work/err")"
[[ $(cat "$work/out") == 'jutro  Jan Lis, kończy 44 lata' ]] || fail "without its module remind printed '$(cat "$work/out")'"
[[ $(wc -l <"$work/err") == 1 ]] && grep -q '^solberiantus: nie można wczytać modułu powiadomień: .*solberiantus-notify\.so' "$work/err" ||
  fail "without its module remind said '$(cat "$work/err")'"
echo "companion_libraries: PASS"
