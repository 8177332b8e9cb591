#!/bin/bash
# The two animations in a real window under Xvfb, 640 x 480 at scale 1.
#
# The window program is run unchanged; a small library loaded with LD_PRELOAD
# (animation_presents.c) logs the time of every present, every key event the program
# takes, every wait for an event and its end. Checked here (how fast is for
# bench/animation_window.cpp, which uses the same logger):
#   - both animations reach the screen frame after frame, not only their last picture;
#   - keys typed during the intro are taken off the queue then and read afterwards by the
#     menu: the window then shows what the runner shows for the same keys, pixel for pixel;
#   - Ctrl+Break during the intro ends the program after it, at the menu, with status 255;
#   - SIGTERM during the farewell is never acted on: the farewell runs to its end and the
#     status is 0.
# What must come during an animation is sent while the program is held still inside it
# (lib/acceptance.sh: hold), so that it lands there however loaded the machine is.
# Usage: animation_window.sh WINDOW_PROGRAM HEADLESS_RUNNER SOURCE_DIR
# (KEEP=1 leaves the work folder with the logs and screenshots in place.)
set -euo pipefail
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin animation_window "$@"
build_logger
start_xvfb 640x480

# run_window NAME: the window program in a folder of its own with an empty list, its
# calls logged in $log; $opened is the time of its first present.
run_window() {
  make_folder "$work/$1"
  : >"$work/$1/urodziny.dat"
  log=$work/$1/calls.log
  start_window "$work/$1" SDL_AUDIODRIVER=dummy LD_PRELOAD="$work/presents.so" ANIMATION_PRESENTS_LOG="$log"
  opened=$(logged "$log" present 60) || fail "the window presented nothing"
}

# The runner's pictures: the menu, and the info screen after ↓ ↓ ↓ Enter.
make_folder "$work/runner"
: >"$work/runner/urodziny.dat"
run_runner "$work/runner" "$(date +%F)" "down down down enter" --shots "$work/runner/shots"
((runner_status == 250)) || fail "the runner ended with $runner_status"
rgb "$work/runner/shots/0001.png" "$work/menu.rgb"
rgb "$work/runner/shots/exit.png" "$work/info.rgb"

# ---- 1. Keys typed during the intro wait for the menu: ↓ ↓ ↓ Enter opens the info screen.
for attempt in 1 2 3; do
  run_window typeahead$attempt
  if hold_in_intro "$opened" 800; then
    xdotool key --delay 100 Down Down Down Return  # into the held program's queue
    go_on
    break
  fi
  again "the intro was over before the program could be held" "$attempt"
done
shows "$work/info.rgb" 60 || fail "after the keys typed during the intro the window is not the runner's info screen: $(keep_evidence "$work/info.rgb" typeahead)"
# All four were taken in the intro's pauses, before the program first waited for an event.
typed=$(awk '$1 == "wait" { exit } $1 == "key" { n++ } END { print n + 0 }' "$log")
((typed == 4)) || fail "$typed of the keys typed during the intro were taken before the menu's key wait, not 4"
kill -TERM "$program"  # at the info screen's key wait: acted on at once
wait_exit 60
((status == 255)) || fail "SIGTERM at a key wait ended with status $status"

# ---- 2. Ctrl+Break during the intro acts at the menu's first key wait.
for attempt in 1 2 3; do
  run_window break$attempt
  if hold_in_intro "$opened" 1000; then
    xdotool key ctrl+Pause
    go_on
    break
  fi
  again "the intro was over before the program could be held" "$attempt"
done
wait_exit 60
((status == 255)) || fail "Ctrl+Break during the intro ended with status $status"
grep -q '\^C' "$work/break$attempt/window.out" || fail "no ^C on the console"
read -r ended waits < <(awk '$1 == "present" && !start { start = $2 } $1 == "wait" { ++waits }
                             $1 == "quit" { quit = $2 } END { printf "%d %d\n", (quit - start) / 1e6, waits }' "$log")
((ended >= 3200)) || fail "the program ended ${ended} ms after it started, before the intro was over"
((waits == 0)) || fail "the program waited for an event $waits times before it acted on Ctrl+Break"

# ---- 3. At the menu, "Wyjscie", and SIGTERM during the farewell: never acted on. Both
# animations were presented frame by frame (a frame is 10 ms of the intro; the farewell's
# circles change the picture for about 400 ms).
for attempt in 1 2 3; do
  run_window term$attempt
  shows "$work/menu.rgb" 60 || fail "the window never showed the menu: $(keep_evidence "$work/menu.rgb" menu)"
  xdotool key --delay 100 Down Down Down Down Return
  # held once the farewell has presented a few frames after the Enter
  deadline=$((SECONDS + 60))
  until awk '$1 == "key" && ++keys == 5 { enter = $2 } $1 == "present" && enter && $2 > enter { ++after }
             END { exit !(after >= 3) }' "$log"; do
    ((SECONDS < deadline)) || fail "the farewell presented nothing after the Enter"
    sleep 0.02
  done
  if hold && ! grep -q '^quit' "$log"; then
    kill -TERM "$program"
    go_on
    break
  fi
  go_on
  again "the farewell was over before the program could be held" "$attempt"
done
wait_exit 60
((status == 0)) || fail "SIGTERM during the farewell ended with status $status"
read -r intro_presents farewell_presents lasted < <(awk '
  $1 == "present" { p[++n] = $2 }
  $1 == "key" { k[++m] = $2 }
  $1 == "quit" { quit = $2 }
  END {
    for (i = 2; i <= n; ++i) { if (p[i] < k[1]) ++intro; else if (p[i] > k[m] && p[i] < quit) ++fare }
    printf "%d %d %d\n", intro, fare, (quit - k[m]) / 1e6
  }' "$log")
note "presents: ${intro_presents} during the intro and the menu, ${farewell_presents} during the farewell"
((intro_presents >= 20)) || fail "only ${intro_presents} presents during the intro"
((farewell_presents >= 5)) || fail "only ${farewell_presents} presents during the farewell"
((lasted >= 896 + 20)) || fail "the farewell ended ${lasted} ms after the Enter, cut short"

note "PASS"
