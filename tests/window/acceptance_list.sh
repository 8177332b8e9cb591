#!/bin/bash
# Adding, editing and deleting in a real window under Xvfb, against the runner for the
# same keys on identical copies of a data file of 22 records: a new entry typed field by
# field (a Polish letter included) and saved; the list scrolled down past its 20 rows to
# that entry, which is edited and saved again; the list scrolled down and back up past
# its top row to delete record 2; Escape in the list, "Anuluj" after typing, "Wroc" and
# "Wyjscie". Each step pixel for pixel; afterwards the window's and the runner's data
# files are identical, and equal to the file expected, written here byte by byte.
# Usage: bash acceptance_list.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin acceptance_list "$@"
start_xvfb 640x480

person() {  # the fixture's record number $1
  local nick=""
  (($1 % 2 == 0)) && nick="ps$1"
  record "Imie$1" "Nazwisko$1" "$nick" "$1" $(($1 % 12 + 1)) $((1950 + $1))
}

make_folder "$work/run/runner"
for i in $(seq 22); do person "$i"; done >"$work/run/runner/urodziny.dat"
cp -r "$work/run/runner" "$work/run/window"

steps=("down enter"                                              # the submenu
       enter                                                     # "Dodaj urodziny"
       enter '"Zenon"' enter
       "down enter" '"Ja"' byte:241 '"czak"' enter
       "down down enter" '"Zenek"' enter
       "down down down enter" bs '"15"' enter
       "down down down down enter" bs '"7"' enter
       "down down down down down enter" bs '"1990"' enter
       "down down down down down down enter"                     # OK: appended as record 23
       "down enter"                                              # "Edytuj urodziny"
       "down down down down down" "down down down down down"
       "down down down down down" "down down down down"          # row 20, record 20
       down down down                                            # the window moves to records 4 to 23
       down                                                      # no record 24: nothing moves
       enter                                                     # record 23 in the editor
       "down down enter" bs bs '"iu"' enter                      # nickname Zeniu
       "down down down down down down enter"                     # OK: record 23 overwritten
       "down down enter"                                         # "Usun urodziny"
       "down down down down down" "down down down down down"
       "down down down down down" "down down down down"
       down down                                                 # records 3 to 22, row 20
       "up up up up up" "up up up up up" "up up up up up" "up up up up"  # row 1, record 3
       up                                                        # the window moves back to record 2
       enter                                                     # record 2 deleted
       "down enter" "down down" esc                              # Escape in the list
       enter enter '"Nikt"' enter "down down down down down down down enter"  # "Anuluj"
       "down down down enter"                                    # "Wroc"
       "down down down down enter")                              # "Wyjscie"
play_steps "$work/run" "$(date +%F)" "${steps[@]}"
[[ $status == 0 ]] || fail "Wyjscie ended the window program with $status"

{
  person 1
  for i in $(seq 3 22); do person "$i"; done
  record "Zenon" "Ja"$'\xf1'"czak" "Zeniu" 15 7 1990
} >"$work/expected.dat"
cmp "$work/run/runner/urodziny.dat" "$work/run/window/urodziny.dat" ||
  fail "the window's data file differs from the runner's"
cmp "$work/expected.dat" "$work/run/window/urodziny.dat" || fail "the data file is not the one expected"
note "PASS: ${#steps[@]} steps matched the runner pixel for pixel; the data files are identical and as expected"
