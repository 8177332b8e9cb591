#!/bin/bash
# The installed launcher, started as from the desktop's menu (no terminal on standard
# error), with real windows under Xvfb: when the program ends with a runtime error, or the
# launcher cannot make the user's folder, one message box says in Polish what happened and
# what to do, with the path; the program's status and its report line are passed on
# unchanged. The box's text is read as the box program hands it to SDL (a shim, loaded
# with LD_PRELOAD, logs it), the box is found on the screen and closed as a window
# manager closes it. Cases:
#   - a read-only list, "Pokaz urodziny": status 5;
#   - a list cut short, "Pokaz urodziny": status 100;
#   - the list removed while the window runs, "Pokaz urodziny": status 2;
#   - a read-only folder, a delete: status 5, and the list as it was;
#   - a read-only home: the launcher's own line, status 73, and no window.
# Then, with the same read-only list: the program run directly keeps its status and its
# line and shows no box; the launcher on a terminal (script's) shows no box either.
# Run as root, everything runs as user and group 65534, since root may write any file.
# Usage: bash launcher_failure_box.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
export LC_ALL=C.UTF-8  # the system's reasons as the test expects them
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin launcher_failure_box "$@"
build=$(dirname "$window")
chmod 755 "$work"
# shellcheck disable=SC2046  # the compiler flags' words
cc -O1 -shared -fPIC -o "$work/box_text.so" "$source/tests/window/box_text.c" \
  $(pkg-config --cflags sdl2) -ldl || fail "cannot build the box shim"
cc -O1 -o "$work/send_close" "$source/tests/window/send_close.c" -lX11 || fail "cannot build send_close"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(cat "$work/install.log")"
launcher=$prefix/bin/solberiantus
as_user=()
if ((EUID == 0)); then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --); fi
start_xvfb 640x480

make_folder "$work/reference"
: >"$work/reference/urodziny.dat"
run_runner "$work/reference" "$(date +%F)" "" --shots "$work/reference/shots"
rgb "$work/reference/shots/0001.png" "$work/menu.rgb"

# a_home NAME: a home of its own with the user's folder, the driver files and Anna's list.
a_home() {
  home=$work/$1
  folder=$home/.local/share/solberiantus
  list=$folder/urodziny.dat
  mkdir -p "$folder"
  cp -r "$source/bgi" "$folder/bgi"
  record Anna Kowalska "" 3 1 1984 >"$list"
}

# own: the home is the user's (who runs everything), before its modes are narrowed.
own() { if ((EUID == 0)); then chown -R 65534:65534 "$home"; fi; }

# start PROGRAM: PROGRAM as the user, in the home's folder, standard output and error in
# files; its pid in $program, its window in $wid once the menu shows.
start() {
  : >"$work/box.log"
  chmod 666 "$work/box.log"
  (cd "$work" && exec "${as_user[@]}" env HOME="$home" BOX_TEXT_LOG="$work/box.log" \
    LD_PRELOAD="$work/box_text.so" "$1" >"$work/out" 2>"$work/err") &
  program=$!
}
to_menu() {
  note "$1"
  find_window "$program" || fail "$1: no window appeared: $(cat "$work/err")"
  xdotool windowfocus "$wid"
  shows "$work/menu.rgb" 60 || fail "$1: the window never showed the menu: $(keep_evidence "$work/menu.rgb" "$1")"
}

# the_box NAME LINE...: one box shows, titled SOLBERIANTUS, whose text is the LINEs; closed.
the_box() {
  local name=$1 box='' _
  shift
  for _ in $(seq 1200); do
    box=$(xwininfo -root -tree | awk '/"SOLBERIANTUS"/ { print $1; exit }')
    [[ -n $box ]] && break
    sleep 0.05
  done
  [[ -n $box ]] || fail "$name: no message box appeared ($(cat "$work/err"))"
  local expected
  expected=$(printf 'SOLBERIANTUS\n'; printf '%s\n' "$@")
  [[ $(cat "$work/box.log") == "$expected" ]] ||
    fail "$name: the box says '$(cat "$work/box.log")', not '$expected'"
  "$work/send_close" "$box"
  for _ in $(seq 1200); do
    grep -q '"SOLBERIANTUS"' <<<"$(xwininfo -root -tree)" || return 0
    sleep 0.05
  done
  fail "$name: closing the box did not take it away"
}

# ends_with NAME STATUS: the program has ended with STATUS and its report on standard
# output, as the runtime writes it.
ends_with() {
  wait_exit 60
  ((status == $2)) || fail "$1: the launcher ended with $status, not $2: $(cat "$work/err")"
  grep -qxE "Runtime error $(printf %03d "$2") at [0-9A-F]{4}:[0-9A-F]{4}\."$'\r' "$work/out" ||
    fail "$1: the program's line was not passed on: '$(cat -A "$work/out")'"
}

# fails NAME KEYS STATUS LINE...: the launcher in the home that NAME made, to the menu
# (where the case's at_menu runs), then KEYS: the program ends with STATUS, its line
# passed on; the box says the LINEs; a list still there is as it was.
fails() {
  local name=$1 keys=$2 code=$3
  shift 3
  [[ ! -e $list ]] || cp "$list" "$work/before.dat"
  start "$launcher"
  to_menu "$name"
  at_menu
  # shellcheck disable=SC2086  # the keys' tokens
  send $keys
  ends_with "$name" "$code"
  the_box "$name" "$@"
  [[ ! -e $list ]] || cmp -s "$work/before.dat" "$list" || fail "$name: the list changed"
}
at_menu() { :; }

# a read-only list: "Pokaz urodziny" opens it for writing too
a_home read-only-list
own
chmod 444 "$list"
fails read-only-list enter 5 "Spis urodzin jest tylko do odczytu:" "$list" "" \
  "Program otwiera spis do odczytu i zapisu, więc nie może go użyć." \
  "Zmień uprawnienia pliku tak, by wolno Ci było w nim zapisywać" \
  "(chmod u+w urodziny.dat w tym folderze), i uruchom program ponownie."
read_only_home=$home

# a list cut short: the month view meets the cut record
a_home cut-list
cp "$list" "$work/whole.dat"
head -c 300 "$work/whole.dat" >>"$list"
own
fails cut-list enter 100 "Spis urodzin jest ucięty: jego ostatnia osoba jest niepełna" \
  "(na przykład po przerwanym kopiowaniu):" "$list" "" \
  "Nic w nim nie zmieniono. Napraw go w terminalu poleceniem" \
  "solberiantus check --repair" \
  "(niepełna osoba trafi do osobnego pliku obok spisu)," \
  "i uruchom program ponownie."

# a read-only folder: the delete cannot keep the record aside, so nothing is deleted
a_home read-only-folder
own
chmod 555 "$folder"
fails read-only-folder "down enter down down enter enter" 5 \
  "Nie można zapisać usuwanej osoby w pliku:" "$folder/urodziny-usuniete.dat" "" \
  "Program najpierw odkłada tam każdą usuwaną osobę, więc nikogo nie usunął." \
  "Zmień uprawnienia pliku i folderu tak, by wolno Ci było w nich" \
  "zapisywać (chmod u+w), i spróbuj ponownie."

# the list removed while the window waits at the menu
a_home gone-list
own
at_menu() { rm "$list"; }
fails gone-list enter 2 "Spis urodzin zniknął:" "$list" "" \
  "Usunięto go albo przeniesiono, gdy program działał." \
  "Jeśli masz jego kopię, przywróć ją w to miejsce; jeśli nie," \
  "przy następnym uruchomieniu program założy nowy, pusty spis."
at_menu() { :; }

# ---- a read-only home: the launcher cannot make the folder; no window at all
home=$work/read-only-home
mkdir -p "$home"
own
chmod 555 "$home"
start "$launcher"
the_box read-only-home "Nie można utworzyć folderu na spis urodzin:" "$home/.local/share/solberiantus" \
  "(Permission denied)" "" \
  "Sprawdź, czy katalog domowy nie jest tylko do odczytu" \
  "i czy wolno Ci w nim zapisywać, i uruchom program ponownie."
wait_exit 60  # the launcher's own failure: it ends once its box is closed
((status == 73)) || fail "read-only-home: the launcher ended with $status, not 73: $(cat "$work/err")"
[[ ! -s $work/out ]] || fail "read-only-home: the program started: '$(cat "$work/out")'"
[[ $(cat "$work/err") == "solberiantus: cannot make the folder $home/.local/share/solberiantus: Permission denied" ]] ||
  fail "read-only-home: the launcher said '$(cat "$work/err")'"

# ---- the program run directly: its status and its line, and no box
home=$read_only_home
folder=$home/.local/share/solberiantus
start_direct() {
  : >"$work/box.log"
  (cd "$folder" && exec "${as_user[@]}" env BOX_TEXT_LOG="$work/box.log" LD_PRELOAD="$work/box_text.so" \
    "$prefix/libexec/solberiantus/solberiantus" >"$work/out" 2>"$work/err") &
  program=$!
}
start_direct
to_menu direct
send enter
ends_with direct 5
[[ $(wc -l <"$work/out") == 1 ]] || fail "direct: the program wrote '$(cat -A "$work/out")'"
[[ ! -s $work/box.log ]] || fail "direct: the program showed a box: $(cat "$work/box.log")"

# ---- the launcher on a terminal: the line on it, the status, and no box
: >"$work/box.log"
mkdir -m 777 "$work/terminal"
command=$(printf '%q ' env HOME="$home" BOX_TEXT_LOG="$work/box.log" LD_PRELOAD="$work/box_text.so" "$launcher")
(cd "$work" && exec "${as_user[@]}" env SHELL=/bin/bash script -qefc "$command" "$work/terminal/typescript" \
  </dev/null >/dev/null 2>&1) &
program=$!
find_window || fail "terminal: no window appeared: $(cat "$work/terminal/typescript" 2>/dev/null)"
xdotool windowfocus "$wid"
shows "$work/menu.rgb" 60 || fail "terminal: the window never showed the menu"
send enter
wait_exit 60
((status == 5)) || fail "terminal: the launcher ended with $status, not 5"
grep -qE "^Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\." "$work/terminal/typescript" ||
  fail "terminal: the line did not reach the terminal: $(cat "$work/terminal/typescript" 2>/dev/null)"
[[ ! -s $work/box.log ]] || fail "terminal: a box was shown: $(cat "$work/box.log")"
note "PASS"
