#!/bin/bash
# The two animations in a real window under Xvfb, 640 x 480 at scale 1.
#
# The window program is run unchanged; a small library loaded with LD_PRELOAD
# (animation_presents.c) logs the time of every present, every key event the program takes
# and its end. From that log:
#   - the intro lasts at most 1.03 x 3200 ms and presents at least 30 frames a second;
#   - the farewell lasts at most 1.05 x 896 ms and presents at least 30 frames a second
#     while its picture changes (circles beyond the farthest corner change nothing, and the
#     window presents only a changed canvas);
#   - keys typed during the intro are read afterwards by the menu: the window then shows
#     what the runner shows for the same keys, pixel for pixel;
#   - Ctrl+Break during the intro ends the program after it, at the menu, with status 255;
#     SIGTERM during the farewell is never acted on, and the status is 0.
# Usage: animation_pacing.sh WINDOW_PROGRAM HEADLESS_RUNNER SOURCE_DIR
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
  for _ in $(seq 200); do grep -q '^present' "$1" 2>/dev/null && return; sleep 0.01; done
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

# ms_since LOG NAME: milliseconds from the window's first present to now.
ms_since_open() { echo $((($(now_ns) - $(awk '$1 == "present" { print $2; exit }' "$1")) / 1000000)); }

sleep_until_ms() {  # sleep_until_ms LOG MS: until MS ms after the window's first present
  local left=$(($2 - $(ms_since_open "$1")))
  ((left > 0)) && sleep "$(awk -v ms="$left" 'BEGIN { printf "%.3f", ms / 1000 }')"
  return 0
}

# ---- 1. Pacing: the intro alone, then after a pause at the menu, "Wyjscie".
log=$work/pacing.log
start_window "$log"
sleep_until_ms "$log" 4500
kill -0 "$program" 2>/dev/null || fail "the program ended at the menu"
xdotool key --delay 150 Down Down Down Down Return
wait_window 10
((status == 0)) || fail "Wyjscie ended with status $status"

# The intro: from the first present to the menu's (the last before the first key).
# The farewell: from the Enter (less the menu's 20 ms tone) to the end.
read -r intro_ms intro_presents intro_gap farewell_ms farewell_presents farewell_span < <(awk '
  $1 == "present" { p[++n] = $2 }
  $1 == "key" { k[++m] = $2 }
  $1 == "quit" { quit = $2 }
  END {
    start = p[1]
    for (i = 1; i <= n && p[i] < k[1]; ++i) { menu = p[i]; if (i > 1 && p[i] - p[i - 1] > gap) gap = p[i] - p[i - 1] }
    intro = 0; for (i = 2; i <= n && p[i] <= menu; ++i) ++intro
    enter = k[m] + 20e6
    fare = 0; last = enter
    for (i = 1; i <= n; ++i) if (p[i] > k[m] && p[i] < quit) { ++fare; last = p[i] }
    printf "%.1f %d %.1f %.1f %d %.1f\n", (menu - start) / 1e6, intro, gap / 1e6, (quit - enter) / 1e6, fare, (last - enter) / 1e6
  }' "$log")
intro_ratio=$(awk -v ms="$intro_ms" 'BEGIN { printf "%.4f", ms / 3200 }')
intro_rate=$(awk -v n="$intro_presents" -v ms="$intro_ms" 'BEGIN { printf "%.1f", n * 1000 / ms }')
farewell_ratio=$(awk -v ms="$farewell_ms" 'BEGIN { printf "%.4f", ms / 896 }')
farewell_rate=$(awk -v n="$farewell_presents" -v ms="$farewell_span" 'BEGIN { printf "%.1f", (ms > 0 ? n * 1000 / ms : 0) }')
echo "intro: ${intro_ms} ms, ratio ${intro_ratio}; ${intro_presents} presents, ${intro_rate} a second, longest gap ${intro_gap} ms"
echo "farewell: ${farewell_ms} ms, ratio ${farewell_ratio}; ${farewell_presents} presents in the ${farewell_span} ms" \
  "while the circles change the picture, ${farewell_rate} a second"
awk -v r="$intro_ratio" 'BEGIN { exit !(r <= 1.03) }' || fail "the intro took ${intro_ms} ms"
awk -v r="$intro_rate" 'BEGIN { exit !(r >= 30) }' || fail "the intro presented ${intro_rate} frames a second"
awk -v r="$farewell_ratio" 'BEGIN { exit !(r <= 1.05) }' || fail "the farewell took ${farewell_ms} ms"
awk -v r="$farewell_rate" 'BEGIN { exit !(r >= 30) }' || fail "the farewell presented ${farewell_rate} frames a second"

# ---- 2. Keys typed during the intro wait for the menu: ↓ ↓ ↓ Enter opens the info screen.
log=$work/typeahead.log
start_window "$log"
sleep_until_ms "$log" 800
xdotool key --delay 100 Down Down Down Return
sleep_until_ms "$log" 4500
typed=$(awk '$1 == "present" && !start { start = $2 } $1 == "key" { n++; if ($2 - start > 3000e6) late++ }
             END { print n + 0, late + 0 }' "$log")
[[ $typed == "4 0" ]] || fail "the keys were not all taken during the intro (taken, late: $typed)"
import -window root "png:$work/window.png"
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

# ---- 3. Ctrl+Break during the intro acts at the menu's first key wait.
log=$work/break.log
start_window "$log"
sleep_until_ms "$log" 1000
xdotool key ctrl+Pause
wait_window 10
((status == 255)) || fail "Ctrl+Break during the intro ended with status $status"
grep -q '\^C' "$log.out" || fail "no ^C on the console"
ended=$(awk '$1 == "present" && !start { start = $2 } $1 == "quit" { printf "%d", ($2 - start) / 1e6 }' "$log")
((ended >= 3200)) || fail "the program ended ${ended} ms after it started, before the intro was over"

# ---- 4. SIGTERM during the farewell is never acted on.
log=$work/term.log
start_window "$log"
sleep_until_ms "$log" 4000
xdotool key --delay 100 Down Down Down Down Return
for _ in $(seq 100); do (($(grep -c '^key' "$log") == 5)) && break; sleep 0.01; done
sleep 0.4
kill -TERM "$program"
wait_window 10
((status == 0)) || fail "SIGTERM during the farewell ended with status $status"
lasted=$(awk '$1 == "key" { enter = $2 } $1 == "quit" { printf "%d", ($2 - enter) / 1e6 }' "$log")
((lasted >= 896 + 20)) || fail "the farewell ended after ${lasted} ms, cut short"

echo "PASS"
