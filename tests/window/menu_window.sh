#!/bin/bash
# The window program under Xvfb against the headless runner: after ↓ ↓ at the main menu
# the window shows, pixel for pixel, what the runner's shot shows; then "Wyjscie" ends it
# with status 0.
# Usage: bash menu_window.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
window=$(realpath "$1") runner=$(realpath "$2") source=$(realpath "$3")
source "$(dirname "$0")/window_helpers.bash"

start_xvfb 640x480  # exactly the canvas, so that the largest scale that fits is 1
make_run_folder "$source"
runner_picture "$runner" "" 0001.png menu          # the menu's first key wait
runner_picture "$runner" "down down" exit.png after

start_program "$window" --these --are --ignored
shows menu 30 || fail "the window never showed the runner's menu (last screenshot in /tmp)"
xdotool windowfocus "$wid"
xdotool key --delay 60 Down Down
shows after 10 || fail "after Down Down the window differs from the runner's shot (last screenshot in /tmp)"

# From the third item, ↓ ↓ reaches "Wyjscie"; Enter plays the farewell and leaves.
xdotool key --delay 60 Down Down Return
wait_program 20
[ "$status" -eq 0 ] || fail "the window program ended with $status, not 0"
echo "menu_window: the window matched the runner and left with status 0"
