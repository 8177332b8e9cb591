#!/bin/bash
# The window at scale 2 with whole pixels asked for (SOLBERIANTUS_WHOLE_PIXELS=1): on a
# virtual screen of 1600 x 1200 the largest whole scale at which 640 x 480 fits is 2, so
# the window is 1280 x 960. Every 2 x 2 block of its pixels
# must be one colour (nearest-neighbour scaling, no smoothing), and the picture sampled
# down to 640 x 480 must be the runner's, pixel for pixel: at the menu, after ↓, and in
# the month view; then "Wyjscie" with status 0.
# Usage: bash acceptance_scale.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin acceptance_scale "$@"
start_xvfb 1600x1200

# shows_scaled PNG SECONDS: polls the window until it shows the picture at scale 2.
shows_scaled() {
  rgb "$1" "$work/expected.rgb"
  local deadline=$((SECONDS + $2))
  while :; do
    if snap "$work/snap.rgb" &&
      convert -size 1280x960 -depth 8 "rgb:$work/snap.rgb" -sample 640x480 -depth 8 "rgb:$work/down.rgb" &&
      cmp -s "$work/down.rgb" "$work/expected.rgb"; then
      # sampled back up, the picture must be the window's own: every 2 x 2 block is one colour
      convert -size 640x480 -depth 8 "rgb:$work/down.rgb" -sample 1280x960 -depth 8 "rgb:$work/up.rgb"
      cmp -s "$work/up.rgb" "$work/snap.rgb" && return 0
      fail "the window's picture has 2 x 2 blocks of more than one colour: $(keep_evidence "$work/expected.rgb" blocks)"
    fi
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# The window program reads the system date (for the month view); the runner is given the same.
clear_of_midnight 60
today=$(date +%F)
make_folder "$work/run"
record "Ola" "Nowak" "" 3 "$((10#${today:5:2}))" 1990 >"$work/run/urodziny.dat"
cp "$work/run/urodziny.dat" "$work/original.dat"
steps=(down up enter)
run_runner "$work/run" "$today" "${steps[*]}" --shots "$work/shots"
cp "$work/original.dat" "$work/run/urodziny.dat"

start_window "$work/run" SOLBERIANTUS_WHOLE_PIXELS=1
size=$(xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[[ $size == 1280x960 ]] || fail "the window is $size, not 1280x960"
shows_scaled "$work/shots/0001.png" 60 || fail "the window never showed the runner's menu at scale 2"
for i in "${!steps[@]}"; do
  send "${steps[$i]}"
  shows_scaled "$work/shots/$(printf %04d $((i + 2))).png" 60 ||
    fail "after ${steps[*]:0:i+1} the window differs from the runner at scale 2"
done
send esc down down down down enter
wait_exit 60
[[ $status == 0 ]] || fail "Wyjscie ended the window program with $status"
note "PASS: 1280 x 960, uniform 2 x 2 blocks, equal to the runner at the start and after ${#steps[@]} steps"
