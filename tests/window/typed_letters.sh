#!/bin/bash
# Letters typed into the window's editor through real X key events (xdotool): a letter that
# ISO-8859-2 lacks arrives as its nearest form ("Åsa" is saved as "Asa", as the companion's
# import writes it), never as nothing; letters the set has keep their bytes ("Öhman").
# The saved record is compared with the bytes written out here.
# Usage: bash typed_letters.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
window=$(realpath "$1") source=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
xvfb_pid= program_pid=
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "typed_letters: $*" >&2; exit 1; }
until_true() {  # until_true SECONDS COMMAND...: polls every 50 ms
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 20; ++i)); do "$@" && return 0; sleep 0.05; done
  return 1
}
has_file() { [[ -s $1 ]]; }
dead() { ! kill -0 "$1" 2>/dev/null; }

cc -shared -fPIC -o "$work/late_wakeup.so" "$here/late_wakeup.c" -ldl || fail "cannot build late_wakeup.so"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
until_true 20 has_file "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
mkdir -p "$work/run"
cp -r "$source/bgi" "$work/run/bgi"
: >"$work/run/urodziny.dat"

(cd "$work/run" && CLOSE_WAITS=$work/waits SDL_AUDIODRIVER=dummy LD_PRELOAD=$work/late_wakeup.so \
  exec "$window" >"$work/out" 2>"$work/err") &
program_pid=$!
until_true 60 has_file "$work/waits" || fail "the program never waited for a key"
# Looked for once the program waits for a key: SDL destroys the first window it shows at
# once, to make it anew for an OpenGL renderer, and a search before may find that one.
wid=$(xdotool search --all --pid "$program_pid" --name '^SOLBERIANTUS$' | head -n1) && [[ -n $wid ]] ||
  fail "no window appeared"
# A Swedish keyboard, so that every letter typed is a key of its own: a letter the layout
# lacks, xdotool types through a spare key that it maps for the moment, and a program that
# reads the key after the mapping is undone (under load) sees another letter or none.
setxkbmap -layout se || fail "cannot set a Swedish keyboard layout"
xdotool windowfocus --sync "$wid"
# Keys typed ahead wait in order: "Edytuj spis urodzin", "Dodaj urodziny", the first name,
# the last name, OK, "Wroc", "Wyjscie".
xdotool key Down Return Return Return
xdotool type --delay 30 'Åsa'
xdotool key Return Down Return
xdotool type --delay 30 'Öhman-Åkesson'
xdotool key Return Down Down Down Down Down Down Return
xdotool key Down Down Down Return Down Down Down Down Return
until_true 60 dead "$program_pid" || fail "the program did not end after Wyjscie"
status=0
wait "$program_pid" || status=$?
program_pid=
((status == 0)) || fail "Wyjscie ended the program with $status: $(cat "$work/err")"

# The record as the list holds it: three 256-byte slots (a length byte, the text, zeros),
# then day, month and year, little-endian; the new record's date is the editor's own.
python3 - "$work/run/urodziny.dat" <<'PY' || fail "the saved record is not the one typed"
import sys
data = open(sys.argv[1], "rb").read()
def slot(text):
    return bytes([len(text)]) + text + bytes(255 - len(text))
want = slot("Asa".encode("iso-8859-2")) + slot("Öhman-Akesson".encode("iso-8859-2"))
if len(data) != 774 or data[:512] != want:
    print("saved:", data[:1], data[1:40], data[257:300], "size", len(data), file=sys.stderr)
    sys.exit(1)
PY
echo "typed_letters: Åsa was saved as Asa, Öhman-Åkesson as Öhman-Akesson"
