#!/bin/bash
# The window's size on screens of several sizes, and its sharp picture on a laptop's
# 1366 x 768. The window opens at the largest whole scale of 640 x 480 that fits, unless a
# sharp picture of the same shape at least 1.25 times as wide fits (then at that size), or
# SOLBERIANTUS_WHOLE_PIXELS=1 asks for whole pixels. At 1366 x 768 the window is
# 1024 x 768: each canvas pixel is a block of whole screen pixels of its own colour, with
# at most one row or column that mixes two colours at each edge (tests/window/
# sharp_picture.c), against the runner's shots at the menu and in the month view; then
# "Wyjscie" with status 0. In fullscreen (Alt+Enter, under a window manager, openbox)
# on 1366 x 768 and 1920 x 1080 the picture is the sharp 1024 x 768 or 1440 x 1080 in the
# middle of the screen, black at both sides; Alt+Enter again gives the window back.
# Usage: bash acceptance_sharp.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin acceptance_sharp "$@"
cc -O2 -o "$work/sharp_picture" "$source/tests/window/sharp_picture.c"
build_logger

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
sharp_shows "$work/shots/0001.png" 60 || fail "the window never showed the runner's menu as a sharp picture: $(keep_evidence "$work/expected.rgb" menu)"
send enter
sharp_shows "$work/shots/0002.png" 60 || fail "the month view is not the runner's as a sharp picture: $(keep_evidence "$work/expected.rgb" month)"
send esc down down down down enter
wait_exit 60
[[ $status == 0 ]] || fail "Wyjscie ended the window program with $status"
stop_all

# Fullscreen needs a window manager to grant it. On 1920 x 1080 the sharp 1440 x 1080 is
# only 1.125 times the whole scale's 1280 x 960, but fullscreen takes it all the same.
snap_screen() { timeout 5 import -window root -depth 8 "rgb:$1" 2>/dev/null; }
# fullscreen_shows PNG SECONDS: the screen (screen_w x screen_h) holds the shot's sharp
# picture (picture_w wide, the screen's height) in the middle, and black at both sides.
fullscreen_shows() {
  local side=$(((screen_w - picture_w) / 2))
  rgb "$1" "$work/expected.rgb"
  head -c $((side * screen_h * 3)) /dev/zero >"$work/black.rgb"
  local deadline=$((SECONDS + $2)) size=${screen_w}x$screen_h
  while :; do
    if snap_screen "$work/screen.rgb" &&
      convert -size "$size" -depth 8 "rgb:$work/screen.rgb" -crop "${picture_w}x$screen_h+$side+0" +repage -depth 8 "rgb:$work/middle.rgb" &&
      convert -size "$size" -depth 8 "rgb:$work/screen.rgb" -crop "${side}x$screen_h+0+0" +repage -depth 8 "rgb:$work/left.rgb" &&
      convert -size "$size" -depth 8 "rgb:$work/screen.rgb" -crop "${side}x$screen_h+$((side + picture_w))+0" +repage -depth 8 "rgb:$work/right.rgb" &&
      cmp -s "$work/left.rgb" "$work/black.rgb" && cmp -s "$work/right.rgb" "$work/black.rgb" &&
      "$work/sharp_picture" "$work/middle.rgb" "$picture_w" "$screen_h" "$work/expected.rgb" 640 480 >"$work/verdict"; then
      note "fullscreen on $size, $(basename "$1"): $(cat "$work/verdict")"
      return 0
    fi
    ((SECONDS < deadline)) || { cat "$work/verdict" >&2 2>/dev/null; return 1; }
    sleep 0.05
  done
}
mkdir -p "$work/home"
wm_pid=
trap 'kill "$wm_pid" 2>/dev/null || true; acc_cleanup' EXIT
for row in "1366 768 1024" "1920 1080 1440"; do
  read -r screen_w screen_h picture_w <<<"$row"
  start_xvfb "${screen_w}x$screen_h"
  HOME=$work/home XDG_CONFIG_HOME=$work/home XDG_RUNTIME_DIR=$work/home openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  deadline=$((SECONDS + 60))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    ((SECONDS < deadline)) || fail "openbox did not start: $(cat "$work/openbox.log")"
    sleep 0.05
  done
  # The window's size in its frame, once it has settled: the program sizes the window to
  # its frame before its intro, and the menu's key wait comes 3.2 s after that.
  log=$work/calls-$screen_w.log
  start_window "$work/run" LD_PRELOAD="$work/presents.so" ANIMATION_PRESENTS_LOG="$log"
  logged "$log" wait 60 >/dev/null || fail "the window never came to the menu's key wait"
  framed=$(window_size)
  xdotool key alt+Return
  fullscreen_shows "$work/shots/0001.png" 60 || fail "fullscreen on ${screen_w}x$screen_h does not show the sharp menu, black at the sides"
  send enter
  fullscreen_shows "$work/shots/0002.png" 60 || fail "fullscreen on ${screen_w}x$screen_h does not show the sharp month view"
  xdotool key alt+Return
  deadline=$((SECONDS + 60))
  while [[ $(window_size) != "$framed" ]] && ((SECONDS < deadline)); do sleep 0.05; done
  [[ $(window_size) == "$framed" ]] || fail "after Alt+Enter twice the window is $(window_size), not $framed again"
  send esc down down down down enter
  wait_exit 60
  [[ $status == 0 ]] || fail "Wyjscie after fullscreen ended the window program with $status"
  kill "$wm_pid" 2>/dev/null || true
  wait "$wm_pid" 2>/dev/null || true
  stop_all
done
note "PASS: ${#sizes[@]} screen sizes, and the sharp picture at 1366 x 768 in a window and fullscreen, and fullscreen on 1920 x 1080"
