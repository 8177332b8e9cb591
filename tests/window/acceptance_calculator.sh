#!/bin/bash
# The date calculator in a real window under Xvfb, against the runner for the same keys:
# a date typed into item 2 and the days between, a day emptied with Backspace and a month
# beyond December, the result screen left with a letter and with an arrow (whose second
# character moves the menu), "Wroc", and "Wyjscie" with status 0.
# Usage: bash acceptance_calculator.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin acceptance_calculator "$@"
start_xvfb 640x480

make_folder "$work/run/runner"
: >"$work/run/runner/urodziny.dat"
cp -r "$work/run/runner" "$work/run/window"

steps=("down down enter"
       "down enter" '"1"' enter '"3"' enter '"1980"' enter  # item 2: 1 March 1980
       "down down enter" '"q"'                              # 60 days
       enter '"12"' bs bs '"5"' enter enter '"2100"' enter  # item 1: 5, month 0, 2100
       "down down enter" down                               # the arrow's 80 reaches the menu
       "down down enter"                                    # from item 2 to "Wroc"
       "down down enter"                                    # a visit afresh: both dates reset
       enter '"1"' enter '"13"' enter '"1980"' enter        # item 1: month 13
       "down down enter" '"z"'
       "down down down enter"
       "down down down down enter")
play_steps "$work/run" "$(date +%F)" "${steps[@]}"
[[ $status == 0 ]] || fail "Wyjscie ended the window program with $status"
[[ ! -s $work/run/window/urodziny.dat ]] || fail "the calculator wrote into the data file"
note "PASS: ${#steps[@]} steps matched the runner pixel for pixel"
