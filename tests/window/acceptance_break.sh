#!/bin/bash
# Ctrl+Break and SIGTERM in a real window: Ctrl+Pause typed into the calculator's entry
# screen ends the program at that key wait with "^C" and status 255, as the runner does
# for the same keys; SIGTERM during the intro is held until the intro is over and acted
# on at the menu's first key wait, again with "^C" and 255 (the program's SDL calls logged
# by animation_presents.c tell when).
# Usage: bash acceptance_break.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin acceptance_break "$@"
start_xvfb 640x480

# ---- 1. Ctrl+Pause at the day's entry screen, after two digits.
make_folder "$work/break/runner"
: >"$work/break/runner/urodziny.dat"
cp -r "$work/break/runner" "$work/break/window"
play_steps "$work/break" "$(date +%F)" "down down enter" enter '"12"' ctrl-break
[[ $status == 255 ]] || fail "Ctrl+Pause ended the window program with $status"
((runner_status == 255)) || fail "the runner ended with $runner_status after ctrl-break"
[[ $(cat "$work/break/window/window.out") == "^C" ]] ||
  fail "after Ctrl+Pause the console shows '$(cat "$work/break/window/window.out")', not ^C"
[[ $(cat "$work/break/runner/runner.out") == "^C" ]] || fail "the runner wrote '$(cat "$work/break/runner/runner.out")'"

# ---- 2. SIGTERM one second into the intro, sent while the program is held there.
build_logger
for attempt in 1 2 3; do
  make_folder "$work/term$attempt"
  : >"$work/term$attempt/urodziny.dat"
  log=$work/term$attempt/calls.log
  start_window "$work/term$attempt" SDL_AUDIODRIVER=dummy LD_PRELOAD="$work/presents.so" ANIMATION_PRESENTS_LOG="$log"
  opened=$(logged "$log" present 60) || fail "the window presented nothing"
  if hold_in_intro "$opened" 1000; then
    kill -TERM "$program"
    go_on
    break
  fi
  again "the intro was over before the program could be held" "$attempt"
done
wait_exit 60
((status == 255)) || fail "SIGTERM during the intro ended the window program with $status, not 255"
[[ $(cat "$work/term$attempt/window.out") == "^C" ]] || fail "after SIGTERM the console shows '$(cat "$work/term$attempt/window.out")'"
# Acted on when the intro was over, at the menu's first key wait: the program never began
# to wait for an event (a break raised is acted on before a key wait blocks).
read -r lasted waits < <(awk '$1 == "present" && !open { open = $2 } $1 == "wait" { ++waits }
                              $1 == "quit" { quit = $2 } END { printf "%d %d\n", (quit - open) / 1e6, waits }' "$log")
((lasted >= 3200)) || fail "the program ended $lasted ms after its first present, before the intro was over"
((waits == 0)) || fail "the program waited for an event $waits times before it acted on SIGTERM"
note "PASS: Ctrl+Pause gave ^C and 255 at the entry screen; SIGTERM 1 s into the intro gave ^C and 255 after it, at the menu"
