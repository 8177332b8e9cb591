#!/bin/bash
# The month view and the info screen in a real window under Xvfb, against the runner for
# the same keys, date and data file: this month's birthdays, ← and → month by month
# across a year's end, Escape and Enter back, the info screen left with a letter and
# with an arrow (whose second character moves the menu), and "Wyjscie" with status 0.
# The data file must come out unchanged, byte for byte.
# Usage: bash acceptance_month.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin acceptance_month "$@"
start_xvfb 640x480

# The window program reads the system date; the runner is given the same.
clear_of_midnight 60
today=$(date +%F)

# month_of OFFSET: this month moved by OFFSET months, 1 to 12.
month_of() { echo $(((10#$(date -d "$today" +%m) - 1 + $1 + 120) % 12 + 1)); }

make_folder "$work/run/runner"
{
  record "Ola" "Nowak" "" 3 "$(month_of 0)" 1990
  record "Jan" "Kowalski" "Jasiek" 3 "$(month_of 0)" 1985
  record "Ewa" "Wi"$'\xb6'"niewska" "" 17 "$(month_of 0)" 2001
  record "Piotr" "Zielinski" "Pio" 28 "$(month_of -1)" 1979
  record "Anna" "Maj" "" 1 "$(month_of 1)" 1999
  record "Marek" "Dlugi" "Maras" 15 "$(month_of 6)" 1960
} >"$work/run/runner/urodziny.dat"
cp "$work/run/runner/urodziny.dat" "$work/original.dat"
cp -r "$work/run/runner" "$work/run/window"

steps=(enter left left right right right)
for _ in $(seq 12); do steps+=(right); done  # a year on: past a December for sure
steps+=(esc enter enter
        "down down down enter" '"x"'
        "down down down enter" down
        "down down down enter")
play_steps "$work/run" "$today" "${steps[@]}"
[[ $status == 0 ]] || fail "Wyjscie ended the window program with $status"
cmp -s "$work/run/window/urodziny.dat" "$work/original.dat" || fail "the window program changed the data file"
cmp -s "$work/run/runner/urodziny.dat" "$work/original.dat" || fail "the runner changed the data file"
note "PASS: ${#steps[@]} steps matched the runner pixel for pixel on $today"
