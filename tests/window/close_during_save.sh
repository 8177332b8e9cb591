#!/bin/bash
# The window closed during the record editor's 400 ms saving notice: the close only raises
# the break flag, so the save completes and the program ends at its next key wait with
# status 255. The close is asked for as a window manager's close button asks
# (WM_DELETE_WINDOW, send_close.c) the moment the window shows the notice (await_picture.c,
# against the runner's frame at that pause).
# Usage: bash close_during_save.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
window=$(realpath "$1") runner=$(realpath "$2") source=$(realpath "$3")

work=$(mktemp -d)
xvfb_pid= program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "close_during_save: $*" >&2; exit 1; }

for client in await_picture send_close; do
  cc -O1 -o "$work/$client" "$source/tests/window/$client.c" -lX11 || fail "cannot build $client"
done

# A virtual screen of exactly 640 x 480, so that the window shows the canvas at scale 1.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

mkdir "$work/run" "$work/frames"
cp -r "$source/bgi" "$work/run/bgi"
: >"$work/run/urodziny.dat"

# "Edytuj spis urodzin", "Dodaj urodziny", down to "OK", Enter: the notice, then the save.
keys=(Down Return Return Down Down Down Down Down Down Return)
script="down enter enter down down down down down down enter"
status=0
(cd "$work/run" && "$runner" --keys "$script" --trace "$work/trace.txt" --frames "$work/frames" \
  --shots "$work/shots") || status=$?
[ "$status" -eq 250 ] || fail "runner ended with $status, not 250"
# The frame of the notice: the pause of 400 ms, counted among the pauses that take time.
notice=$(grep '^PauseMs ' "$work/trace.txt" | grep -v '^PauseMs 0$' | grep -n '^PauseMs 400$' | head -n1 | cut -d: -f1)
[ -n "$notice" ] || fail "the runner's trace has no saving pause"
convert "$work/frames/p$(printf %04d "$notice").png" -depth 8 "rgb:$work/notice.rgb"
convert "$work/shots/0001.png" -depth 8 "rgb:$work/menu.rgb"
: >"$work/run/urodziny.dat"  # the runner saved a record too: start the window afresh

(cd "$work/run" && exec "$window") &
program_pid=$!
wid=$(timeout 20 xdotool search --sync --name '^SOLBERIANTUS$' | head -n1) || fail "no window appeared"
"$work/await_picture" "$wid" "$work/menu.rgb" 640 480 30 >/dev/null ||
  fail "the window never showed the main menu"

{ "$work/await_picture" "$wid" "$work/notice.rgb" 640 480 20 && "$work/send_close" "$wid"; } >"$work/closed.txt" &
closer_pid=$!
xdotool windowfocus "$wid"
xdotool key --delay 60 "${keys[@]}"
wait "$closer_pid" || fail "the window never showed the saving notice"

for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the window program did not end after the close"
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 255 ] || fail "the window program ended with $status, not 255"

# The saved record: empty texts, day 1, month 1, year 0.
{ head -c 768 /dev/zero; printf '\001\000\001\000\000\000'; } >"$work/expected.dat"
cmp -s "$work/run/urodziny.dat" "$work/expected.dat" ||
  fail "the save did not complete: the file has $(stat -c %s "$work/run/urodziny.dat") bytes"
echo "close_during_save: notice $(cat "$work/closed.txt"), then closed; the record was saved; status 255"
