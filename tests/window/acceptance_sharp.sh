#!/bin/bash
# The window's size on screens of several sizes, and its sharp picture on a laptop's
# 1366 x 768. The window opens at the largest whole scale of 640 x 480 that fits, unless a
# sharp picture of the same shape at least 1.25 times as wide fits (then at that size), or
# SOLBERIANTUS_WHOLE_PIXELS=1 asks for whole pixels. At 1366 x 768 the window is
# 1024 x 768: each canvas pixel is a block of whole screen pixels of its own colour, with
# at most one row or column that mixes two colours at each edge (tests/window/
# sharp_picture.c), against the runner's shots at the menu and in the month view; then
# "Wyjscie" with status 0.
# Usage: bash acceptance_sharp.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin acceptance_sharp "$@"
cc -O2 -o "$work/sharp_picture" "$source/tests/window/sharp_picture.c"

make_folder "$work/run"
: >"$work/run/urodziny.dat"

# stop_all: the window program and the screen, before the next screen size.
stop_all() {
  kill -KILL "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  program= xvfb_pid=
}

window_size() { xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }

# screen, the setting, and the window expected
sizes=(
  "640x480   -  640x480"    # scale 1, nothing larger fits
  "800x600   -  800x600"    # 1.25 times scale 1
  "799x599   -  640x480"    # a little less
  "600x400   -  640x480"    # never smaller than the canvas
  "1366x768  -  1024x768"   # 1.6 times scale 1
  "1366x768  1  640x480"    # whole pixels asked for
  "1599x1199 -  1280x960"   # scale 2 serves: a sharp 1598 x 1199 is not 1.25 times wider
  "1600x1200 -  1600x1200"
  "1920x1080 -  1280x960"   # 1440 x 1080 is only 1.125 times scale 2
  "2560x1440 -  1920x1440"  # scale 3
)
for row in "${sizes[@]}"; do
  read -r screen whole expected <<<"$row"
  start_xvfb "$screen"
  if [[ $whole == 1 ]]; then start_window "$work/run" SOLBERIANTUS_WHOLE_PIXELS=1; else start_window "$work/run"; fi
  got=$(window_size)
  stop_all
  [[ $got == "$expected" ]] || fail "on a $screen screen (whole pixels: $whole) the window is $got, not $expected"
done

# sharp_shows PNG SECONDS: polls the window until it shows the sharp picture of the shot.
sharp_shows() {
  rgb "$1" "$work/expected.rgb"
  local deadline=$((SECONDS + $2))
  while :; do
    if snap "$work/snap.rgb" &&
      "$work/sharp_picture" "$work/snap.rgb" 1024 768 "$work/expected.rgb" 640 480 >"$work/verdict"; then
      note "$(basename "$1"): $(cat "$work/verdict")"
      return 0
    fi
    ((SECONDS < deadline)) || { cat "$work/verdict" >&2; return 1; }
    sleep 0.05
  done
}

clear_of_midnight 60
today=$(date +%F)
record "Adam" "Kaczmarek" "" 3 "$((10#${today:5:2}))" 1990 >"$work/run/urodziny.dat"
record "Ewa" "Wi"$'\xb6'"niewska" "Ewka" 17 "$((10#${today:5:2}))" 2001 >>"$work/run/urodziny.dat"
cp "$work/run/urodziny.dat" "$work/original.dat"
run_runner "$work/run" "$today" "enter" --shots "$work/shots"
cp "$work/original.dat" "$work/run/urodziny.dat"

start_xvfb 1366x768
start_window "$work/run"
[[ $(window_size) == 1024x768 ]] || fail "the window is $(window_size), not 1024x768"
sharp_shows "$work/shots/0001.png" 15 || fail "the window never showed the runner's menu as a sharp picture: $(keep_evidence "$work/expected.rgb" menu)"
send enter
sharp_shows "$work/shots/0002.png" 10 || fail "the month view is not the runner's as a sharp picture: $(keep_evidence "$work/expected.rgb" month)"
send esc down down down down enter
wait_exit 10
[[ $status == 0 ]] || fail "Wyjscie ended the window program with $status"
note "PASS: ${#sizes[@]} screen sizes, and the sharp picture at 1366 x 768"
