#!/bin/bash
# Ctrl+Break and SIGTERM in a real window: Ctrl+Pause typed into the calculator's entry
# screen ends the program at that key wait with "^C" and status 255, as the runner does
# for the same keys; SIGTERM during the intro is held until the intro is over and acted
# on at the menu's first key wait, again with "^C" and 255.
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

# ---- 2. SIGTERM one second into the intro, which lasts 3.2 s.
make_folder "$work/term"
: >"$work/term/urodziny.dat"
start_window "$work/term"
sleep_until() { sleep "$(awk -v ms=$(($1 - ($(date +%s%N) - started) / 1000000)) 'BEGIN { s = ms > 0 ? ms / 1000 : 0; print s }')"; }
sleep_until 1000
kill -TERM "$program"
sleep_until 2800
kill -0 "$program" 2>/dev/null || fail "SIGTERM during the intro ended the program before the intro was over"
wait_exit 10
lasted=$((($(date +%s%N) - started) / 1000000))
((status == 255)) || fail "SIGTERM during the intro ended the window program with $status, not 255"
[[ $(cat "$work/term/window.out") == "^C" ]] || fail "after SIGTERM the console shows '$(cat "$work/term/window.out")'"
((lasted >= 3200 && lasted < 6000)) || fail "the program ended $lasted ms after it started, not as the intro ended"
note "PASS: Ctrl+Pause gave ^C and 255 at the entry screen; SIGTERM 1 s into the intro gave ^C and 255 after $lasted ms"
