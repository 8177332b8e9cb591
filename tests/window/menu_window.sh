#!/bin/bash
# The window program under Xvfb against the headless runner: after ↓ ↓ at the main menu
# the window shows, pixel for pixel, what the runner's shot shows; then "Wyjscie" ends it
# with status 0. Arguments on its command line are ignored.
# Usage: bash menu_window.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin menu_window "$@"
start_xvfb 640x480  # exactly the canvas, so that the largest scale that fits is 1

make_folder "$work/runner"
: >"$work/runner/urodziny.dat"
run_runner "$work/runner" "$(date +%F)" "down down" --shots "$work/runner/shots"
((runner_status == 250)) || fail "the runner ended with $runner_status"
rgb "$work/runner/shots/0001.png" "$work/menu.rgb"  # the menu's first key wait
rgb "$work/runner/shots/exit.png" "$work/after.rgb"

make_folder "$work/run"
: >"$work/run/urodziny.dat"
start_window "$work/run" -- --these --are --ignored
shows "$work/menu.rgb" 60 || fail "the window never showed the runner's menu: $(keep_evidence "$work/menu.rgb" menu)"
xdotool key --delay 60 Down Down
shows "$work/after.rgb" 60 || fail "after Down Down the window differs from the runner's shot: $(keep_evidence "$work/after.rgb" after)"

# From the third item, ↓ ↓ reaches "Wyjscie"; Enter plays the farewell and leaves.
xdotool key --delay 60 Down Down Return
wait_exit 60
((status == 0)) || fail "the window program ended with $status, not 0"
note "the window matched the runner and left with status 0"
