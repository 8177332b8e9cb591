#!/bin/bash
# The window closed during the record editor's 400 ms saving notice: the close only raises
# the break flag, so the save completes and the program ends at its next key wait with
# status 255. The close is asked for as a window manager's close button asks
# (WM_DELETE_WINDOW, send_close.c) while the window shows the notice: the moment it shows
# it (await_picture.c, against the runner's frame at that pause) the program is held still
# (lib/acceptance.sh: hold), and once the window is seen to show it still, the close is
# sent and the program goes on, so the close comes during the save however loaded the
# machine is.
# Usage: bash close_during_save.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin close_during_save "$@"
for client in await_picture send_close; do
  cc -O1 -o "$work/$client" "$source/tests/window/$client.c" -lX11 || fail "cannot build $client"
done
# A virtual screen of exactly 640 x 480, so that the window shows the canvas at scale 1.
start_xvfb 640x480

# "Edytuj spis urodzin", "Dodaj urodziny", down to "OK", Enter: the notice, then the save.
keys=(Down Return Return Down Down Down Down Down Down Return)
make_folder "$work/runner"
: >"$work/runner/urodziny.dat"
run_runner "$work/runner" "$(date +%F)" "down enter enter down down down down down down enter" \
  --trace "$work/trace.txt" --frames "$work/frames" --shots "$work/shots"
((runner_status == 250)) || fail "runner ended with $runner_status, not 250"
# The frame of the notice: the pause of 400 ms, counted among the pauses that take time.
notice=$(grep '^PauseMs ' "$work/trace.txt" | grep -v '^PauseMs 0$' | grep -n '^PauseMs 400$' | head -n1 | cut -d: -f1)
[[ -n $notice ]] || fail "the runner's trace has no saving pause"
rgb "$work/frames/p$(printf %04d "$notice").png" "$work/notice.rgb"
rgb "$work/shots/0001.png" "$work/menu.rgb"

for attempt in 1 2 3; do
  dir=$work/window$attempt
  make_folder "$dir"
  : >"$dir/urodziny.dat"
  start_window "$dir"
  "$work/await_picture" "$wid" "$work/menu.rgb" 640 480 60 >/dev/null || fail "the window never showed the main menu"
  xdotool key --delay 60 "${keys[@]}" &
  typist=$!
  if "$work/await_picture" "$wid" "$work/notice.rgb" 640 480 20 >"$work/seen.txt" && hold &&
    snap "$work/snap.rgb" && cmp -s "$work/snap.rgb" "$work/notice.rgb"; then
    "$work/send_close" "$wid" || fail "send_close failed"
    go_on
    wait "$typist" || fail "xdotool failed"
    break
  fi
  go_on
  wait "$typist" || true
  again "the window had left the saving notice before the program could be held" "$attempt"
done
wait_exit 60
((status == 255)) || fail "the window program ended with $status, not 255"

# The saved record: empty texts, day 1, month 1, year 0.
{ head -c 768 /dev/zero; printf '\001\000\001\000\000\000'; } >"$work/expected.dat"
cmp -s "$dir/urodziny.dat" "$work/expected.dat" ||
  fail "the save did not complete: the file has $(stat -c %s "$dir/urodziny.dat") bytes"
note "notice $(cat "$work/seen.txt"), held, then closed; the record was saved; status 255"
