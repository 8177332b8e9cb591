#!/bin/bash
# autostart on|off with temporary XDG folders: the entry lands in
# $XDG_CONFIG_HOME/autostart (~/.config/autostart when that is unset or relative), passes
# desktop-file-validate, is the same file when written twice, and off removes it alone.
# --name-days puts remind's choice into the Exec line from a fixed set of words (anything
# else refused, nothing written), and status says what the entry runs, through nothing but
# printable text whatever the entry holds.
# Then from an installation under a prefix full of characters that a desktop entry must
# quote: the entry runs the installed launcher's remind, which a real desktop-entry reader
# (GLib's, through gio launch) starts, with a --file path holding a backslash and %.
# The choice of name days reaches remind through gio too. The installed launcher also runs
# upcoming. Once the launcher is removed, gio skips the entry (its TryExec).
# Usage: bash cli_autostart.sh CLI RUNNER SOURCE-DIR BUILD-DIR
set -euo pipefail
cli=$1
build=$4
# This command's own lines in English; what remind prints, in Polish (LANG=pl_PL.UTF-8
# where it runs), from the locales compiled into the build.
export LANG=C.UTF-8 LOCPATH=$build/test-locales
unset LANGUAGE LC_ALL LC_MESSAGES
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
unset XDG_CONFIG_HOME DISPLAY DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# valid FILE: desktop-file-validate finds nothing to say
valid() {
  desktop-file-validate "$1" >"$work/validate" 2>&1 && [[ ! -s $work/validate ]] ||
    fail "$1 is not a valid desktop entry: $(cat "$work/validate")"
}

# ---- from the build folder: the entry runs the companion itself
config=$work/config
entry=$config/autostart/solberiantus-remind.desktop
XDG_CONFIG_HOME=$config "$cli" autostart on >"$work/out" || fail "autostart on: status $?"
[[ $(cat "$work/out") == "solberiantus remind runs at login: $entry" ]] || fail "autostart on said $(cat "$work/out")"
valid "$entry"
[[ $(stat -c %a "$config" "$config/autostart") == $'700\n700' ]] || fail "new folders are not private"
grep -qx "Exec=\"$(realpath "$cli")\" remind" "$entry" || fail "the entry's Exec: $(grep Exec "$entry")"
grep -qxF "TryExec=$(realpath "$cli")" "$entry" || fail "the entry's TryExec: $(grep TryExec "$entry")"
cp "$entry" "$work/first"
XDG_CONFIG_HOME=$config "$cli" autostart on >/dev/null || fail "autostart on again: status $?"
cmp -s "$entry" "$work/first" || fail "autostart on twice gave another file"
[[ -z $(find "$config/autostart" -name '.*') ]] || fail "a temporary file was left in the folder"

# off: that file only, and fine when it is already gone
echo "[Desktop Entry]" >"$config/autostart/other.desktop"
XDG_CONFIG_HOME=$config "$cli" autostart off || fail "autostart off: status $?"
[[ ! -e $entry && -e $config/autostart/other.desktop ]] || fail "autostart off did not remove just its entry"
XDG_CONFIG_HOME=$config "$cli" autostart off || fail "autostart off with no entry: status $?"

# unset and relative XDG_CONFIG_HOME: ~/.config
"$cli" autostart on >/dev/null && [[ -f $HOME/.config/autostart/solberiantus-remind.desktop ]] ||
  fail "without XDG_CONFIG_HOME the entry is not in ~/.config/autostart"
(cd "$work" && XDG_CONFIG_HOME=relative "$cli" autostart off) && [[ ! -e $HOME/.config/autostart/solberiantus-remind.desktop ]] ||
  fail "a relative XDG_CONFIG_HOME is not ignored"
[[ ! -e $work/relative ]] || fail "a relative XDG_CONFIG_HOME was used"

# usage errors: 64, nothing written
for words in "" "maybe" "on off" "on --days 3" "on --name-days" "status on" "status --file x" \
  "status --name-days all" "off --name-days off"; do
  status=0
  # shellcheck disable=SC2086
  XDG_CONFIG_HOME=$work/usage "$cli" autostart $words >/dev/null 2>"$work/err" || status=$?
  ((status == 64)) || fail "autostart $words: status $status"
  [[ ! -e $work/usage ]] || fail "autostart $words wrote something"
done

# --file: a relative list made absolute; a path that no entry can hold refused (73)
(cd "$work" && XDG_CONFIG_HOME=$work/files "$cli" autostart on --file rel.dat >/dev/null) ||
  fail "autostart on --file rel.dat: status $?"
grep -qx "Exec=\"$(realpath "$cli")\" remind --file \"$(realpath "$work")/rel.dat\"" "$work/files/autostart/solberiantus-remind.desktop" ||
  fail "a relative --file in the entry: $(grep Exec "$work/files/autostart/solberiantus-remind.desktop")"
status=0
XDG_CONFIG_HOME=$work/newline "$cli" autostart on --file "$work/a"$'\n'"Exec=evil" >/dev/null 2>"$work/err" || status=$?
((status == 73)) && [[ ! -e $work/newline ]] || fail "a list path with a line break: status $status, $(cat "$work/err")"

# status with no entry: said, status 0
names=$work/names
entry=$names/autostart/solberiantus-remind.desktop
[[ $(XDG_CONFIG_HOME=$names "$cli" autostart status) == "solberiantus remind does not run at login: there is no $entry" ]] ||
  fail "status without an entry said $(XDG_CONFIG_HOME=$names "$cli" autostart status)"

# --name-days: each choice in the Exec line as remind takes it, and in status
for choice in all main off; do
  XDG_CONFIG_HOME=$names "$cli" autostart on --name-days "$choice" >/dev/null || fail "autostart on --name-days $choice: status $?"
  valid "$entry"
  grep -qx "Exec=\"$(realpath "$cli")\" remind --name-days $choice" "$entry" ||
    fail "--name-days $choice in the entry: $(grep ^Exec "$entry")"
  said=$(XDG_CONFIG_HOME=$names "$cli" autostart status) || fail "status after --name-days $choice: status $?"
  [[ $said == "solberiantus remind runs at login: $entry"$'\n'"program: $(realpath "$cli")"$'\n'"list: the default"$'\n'"name days: $choice" ]] ||
    fail "status after --name-days $choice said: $said"
done
# without the option the entry leaves the choice to remind, and status says so
XDG_CONFIG_HOME=$names "$cli" autostart on --file "$work/x y.dat" >/dev/null || fail "autostart on --file: status $?"
said=$(XDG_CONFIG_HOME=$names "$cli" autostart status)
[[ $said == *$'\n'"list: $work/x y.dat"$'\n'"name days: main (remind's own choice)" ]] || fail "status with --file said: $said"

# a value remind does not take: 64, and the entry there stays as it was
XDG_CONFIG_HOME=$names "$cli" autostart on --name-days all >/dev/null
cp "$entry" "$work/before"
for value in maybe ALL "" "main " "all --file /etc/passwd" "off\"; touch $work/pwned; \"" "all"$'\n'"Exec=evil"; do
  status=0
  XDG_CONFIG_HOME=$names "$cli" autostart on --name-days "$value" >/dev/null 2>"$work/err" || status=$?
  ((status == 64)) || fail "--name-days '$value': status $status"
  cmp -s "$entry" "$work/before" || fail "--name-days '$value' changed the entry: $(grep ^Exec "$entry")"
  [[ ! -e $work/pwned ]] || fail "--name-days '$value' ran something"
  XDG_CONFIG_HOME=$work/refused "$cli" autostart on --name-days "$value" >/dev/null 2>&1 || true
  [[ ! -e $work/refused ]] || fail "--name-days '$value' made a folder"
done

# an entry switched off by the desktop is said to be off
echo "Hidden=true" >>"$entry"
said=$(XDG_CONFIG_HOME=$names "$cli" autostart status)
[[ ${said%%$'\n'*} == "solberiantus remind does not run at login: $entry is switched off" ]] || fail "status of a hidden entry said: $said"

# an entry written by hand with terminal controls in it: status prints none of them raw
printf '[Desktop Entry]\nExec="/gone/\033[31mred" remind --file "/l\302\233ist" --name-days "\033]0;title\007"\n' >"$entry"
XDG_CONFIG_HOME=$names "$cli" autostart status >"$work/said" || fail "status of a hand-written entry: status $?"
python3 -c '
import sys
text = open(sys.argv[1], "rb").read().decode("utf-8")
bad = [c for c in text if c != "\n" and (ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F)]
sys.exit(1 if bad else 0)' "$work/said" || fail "status printed control characters: $(cat -A "$work/said")"
grep -q "^program: /gone/.*red (not there: the desktop skips the entry)$" "$work/said" || fail "status of a gone program: $(cat -A "$work/said")"
grep -q "^name days: '.*title.*', which remind does not take$" "$work/said" || fail "status of an unknown choice: $(cat -A "$work/said")"
# and one that runs something else is refused (65), naming it
echo '[Desktop Entry]' >"$entry"
echo 'Exec=sh -c "rm -rf ~"' >>"$entry"
status=0
XDG_CONFIG_HOME=$names "$cli" autostart status >/dev/null 2>"$work/err" || status=$?
((status == 65)) && grep -qF "does not run solberiantus remind" "$work/err" || fail "status of a foreign entry: status $status, $(cat "$work/err")"

# ---- installed under an awkward prefix: the entry runs the installed launcher
prefix="$work/the prefix \$HOME \"q\" 'a' \`b\`"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(cat "$work/install.log")"
launcher=$prefix/bin/solberiantus
list="$work/back\\slash 100%u.dat"
python3 -c '
import datetime, struct, sys
today = datetime.date.today()
out = b""
for text in (b"Jan", b"Nowak", b""):
    out += bytes([len(text)]) + text + bytes(255 - len(text))
sys.stdout.buffer.write(out + struct.pack("<HHH", today.day, today.month, 0))' >"$list"

config=$work/installed-config
entry=$config/autostart/solberiantus-remind.desktop
XDG_CONFIG_HOME=$config "$launcher" autostart on --file "$list" >/dev/null || fail "the installed autostart on: status $?"
valid "$entry"
grep -q '^Exec=.*/bin/solberiantus" remind --file ' "$entry" || fail "the entry does not run the launcher: $(grep Exec "$entry")"
LANG=pl_PL.UTF-8 gio launch "$entry" >"$work/launched" 2>"$work/launched.err" || fail "gio launch: $(cat "$work/launched.err")"
deadline=$((SECONDS + 60))  # gio does not wait for what it launches
until [[ $(cat "$work/launched") == "dziś  Jan Nowak" ]] || ((SECONDS >= deadline)); do sleep 0.05; done
[[ $(cat "$work/launched") == "dziś  Jan Nowak" ]] ||
  fail "the entry, started by gio, printed '$(cat "$work/launched")' ($(cat "$work/launched.err"))"

# the choice of name days reaches remind through gio: Jan's own name day today is reminded
# with main, not with off
mkdir -p "$config/solberiantus"
printf 'Jan m *%s\n' "$(date +%d.%m)" >"$config/solberiantus/imieniny.txt"
for choice in off main; do
  XDG_CONFIG_HOME=$config "$launcher" autostart on --file "$list" --name-days "$choice" >/dev/null ||
    fail "the installed autostart on --name-days $choice: status $?"
  valid "$entry"
  expected="dziś  Jan Nowak"
  [[ $choice == off ]] || expected+=$'\n'"dziś  Jan Nowak, imieniny"
  LANG=pl_PL.UTF-8 XDG_CONFIG_HOME=$config gio launch "$entry" >"$work/launched" 2>"$work/launched.err" ||
    fail "gio launch --name-days $choice: $(cat "$work/launched.err")"
  deadline=$((SECONDS + 60))
  until [[ $(cat "$work/launched") == "$expected" ]] || ((SECONDS >= deadline)); do sleep 0.05; done
  [[ $(cat "$work/launched") == "$expected" ]] ||
    fail "the entry with --name-days $choice, started by gio, printed '$(cat "$work/launched")' ($(cat "$work/launched.err"))"
done
[[ $(XDG_CONFIG_HOME=$config "$launcher" autostart status) == *$'\n'"program: $(realpath "$launcher")"$'\n'"list: $list"$'\n'"name days: main" ]] ||
  fail "the installed status: $(XDG_CONFIG_HOME=$config "$launcher" autostart status)"

# the installed launcher hands upcoming to the companion
[[ $(LANG=pl_PL.UTF-8 "$launcher" upcoming --file "$list" --days 0) == "dziś  Jan Nowak" ]] || fail "the installed launcher's upcoming"

# the program removed (as apt remove leaves the entry behind): the desktop skips the entry,
# through its TryExec, rather than failing at every login
grep -qxF "TryExec=$(realpath "$launcher")" "$entry" || fail "the installed entry's TryExec: $(grep TryExec "$entry")"
rm "$launcher"
status=0
LANG=pl_PL.UTF-8 gio launch "$entry" >"$work/launched" 2>"$work/launched.err" || status=$?
((status != 0)) && [[ ! -s $work/launched ]] ||
  fail "gio launched the entry of a removed program: status $status, '$(cat "$work/launched")'"
echo ok
