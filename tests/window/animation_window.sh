#!/bin/bash
# The two animations in a real window under Xvfb, 640 x 480 at scale 1.
#
# The window program is run unchanged; a small library loaded with LD_PRELOAD
# (animation_presents.c) logs the time of every present, every key event the program takes
# and its end. Checked here (how fast is for bench/animation_window.cpp, which uses the same
# logger):
#   - both animations reach the screen frame after frame, not only their last picture;
#   - keys typed during the intro are read afterwards by the menu: the window then shows
#     what the runner shows for the same keys, pixel for pixel;
#   - Ctrl+Break during the intro ends the program after it, at the menu, with status 255;
#   - SIGTERM during the farewell is never acted on: the farewell runs to its end and the
#     status is 0.
# Usage: animation_window.sh WINDOW_PROGRAM HEADLESS_RUNNER SOURCE_DIR
# (KEEP=1 leaves the work folder with the logs and screenshots in place.)
set -euo pipefail

window=$(realpath "$1")
runner=$(realpath "$2")
source=$(realpath "$3")

work=$(mktemp -d)
xvfb=""
program=""
cleanup() {
  if [[ -n $program ]] && kill -0 "$program" 2>/dev/null; then kill -KILL "$program"; fi
  if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; fi
  [[ -n ${KEEP:-} ]] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cc -shared -fPIC -O2 $(pkg-config --cflags sdl2) "$source/tests/window/animation_presents.c" \
  -o "$work/presents.so" -ldl

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

mkdir "$work/run"
cp -r "$source/bgi" "$work/run/bgi"
: >"$work/run/urodziny.dat"

now_ns() { date +%s%N; }

# start_window LOG: the window program in the background, its pid in $program.
start_window() {
  (cd "$work/run" && ANIMATION_PRESENTS_LOG=$1 SDL_AUDIODRIVER=dummy LD_PRELOAD="$work/presents.so" \
    exec "$window" >"$1.out") &
  program=$!
  for _ in $(seq 1000); do grep -q '^present' "$1" 2>/dev/null && return; sleep 0.01; done
  fail "the window did not open"
}

# wait_window SECONDS: waits for the program's end, at most that long; its status in $status.
wait_window() {
  for _ in $(seq $(($1 * 20))); do kill -0 "$program" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$program" 2>/dev/null && fail "the window program did not end"
  status=0
  wait "$program" || status=$?
  program=""
}

# ms_since_open LOG: milliseconds from the window's first present to now.
ms_since_open() { echo $((($(now_ns) - $(awk '$1 == "present" { print $2; exit }' "$1")) / 1000000)); }

sleep_until_ms() {  # sleep_until_ms LOG MS: until MS ms after the window's first present
  local left=$(($2 - $(ms_since_open "$1")))
  ((left > 0)) && sleep "$(awk -v ms="$left" 'BEGIN { printf "%.3f", ms / 1000 }')"
  return 0
}

# ---- 1. Keys typed during the intro wait for the menu: ↓ ↓ ↓ Enter opens the info screen.
log=$work/typeahead.log
start_window "$log"
sleep_until_ms "$log" 800
xdotool key --delay 100 Down Down Down Return
sleep_until_ms "$log" 4500
typed=$(awk '$1 == "present" && !start { start = $2 } $1 == "key" { n++; if ($2 - start > 3000e6) late++ }
             END { print n + 0, late + 0 }' "$log")
[[ $typed == "4 0" ]] || fail "the keys were not all taken during the intro (taken, late: $typed)"
timeout 5 import -window root "png:$work/window.png"
kill -TERM "$program"  # at the info screen's key wait: acted on at once
wait_window 5
((status == 255)) || fail "SIGTERM at a key wait ended with status $status"
mkdir "$work/headless"
cp -r "$source/bgi" "$work/headless/bgi"
: >"$work/headless/urodziny.dat"
(cd "$work/headless" && "$runner" --keys "down down down enter" --shots shots >/dev/null) || [[ $? == 250 ]] ||
  fail "the runner failed"
differing=$(compare -metric AE "$work/window.png" "$work/headless/shots/exit.png" null: 2>&1 | awk "{ print \$1 }" || true)
[[ $differing == 0 ]] || fail "the window differs from the runner in $differing pixels"

# ---- 2. Ctrl+Break during the intro acts at the menu's first key wait.
log=$work/break.log
start_window "$log"
sleep_until_ms "$log" 1000
xdotool key ctrl+Pause
wait_window 10
((status == 255)) || fail "Ctrl+Break during the intro ended with status $status"
grep -q '\^C' "$log.out" || fail "no ^C on the console"
ended=$(awk '$1 == "present" && !start { start = $2 } $1 == "quit" { printf "%d", ($2 - start) / 1e6 }' "$log")
((ended >= 3200)) || fail "the program ended ${ended} ms after it started, before the intro was over"

# ---- 3. After a pause at the menu, "Wyjscie", and SIGTERM during the farewell: never
# acted on. Both animations were presented frame by frame (a frame is 10 ms of the intro;
# the farewell's circles change the picture for about 400 ms).
log=$work/term.log
start_window "$log"
sleep_until_ms "$log" 4500
kill -0 "$program" 2>/dev/null || fail "the program ended at the menu"
xdotool key --delay 100 Down Down Down Down Return
for _ in $(seq 200); do (($(grep -c '^key' "$log") == 5)) && break; sleep 0.01; done
sleep 0.4
kill -TERM "$program"
wait_window 10
((status == 0)) || fail "SIGTERM during the farewell ended with status $status"
read -r intro_presents farewell_presents lasted < <(awk '
  $1 == "present" { p[++n] = $2 }
  $1 == "key" { k[++m] = $2 }
  $1 == "quit" { quit = $2 }
  END {
    for (i = 2; i <= n; ++i) { if (p[i] < k[1]) ++intro; else if (p[i] > k[m] && p[i] < quit) ++fare }
    printf "%d %d %d\n", intro, fare, (quit - k[m]) / 1e6
  }' "$log")
echo "presents: ${intro_presents} during the intro and the menu, ${farewell_presents} during the farewell"
((intro_presents >= 20)) || fail "only ${intro_presents} presents during the intro"
((farewell_presents >= 5)) || fail "only ${farewell_presents} presents during the farewell"
((lasted >= 896 + 20)) || fail "the farewell ended ${lasted} ms after the Enter, cut short"

echo "PASS"
