#!/bin/bash
# Real X key events in the window: a typed capital P arrives once, as the character 80
# (text input, with no second copy from the key event), the keypad's ↓ with Num Lock off
# is ↓, Alt+Enter never reaches the program, and Ctrl+Pause is Ctrl+Break ("^C", 255).
# SIGTERM, SIGHUP and the close button at a key wait end the program the same way.
# Usage: bash keys_window.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin keys_window "$@"
cc -O1 -o "$work/send_close" "$source/tests/window/send_close.c" -lX11 || fail "cannot build send_close"
start_xvfb 640x480

# runner_shot KEYS SHOT NAME: the runner's shot SHOT after KEYS, as $work/NAME.rgb.
make_folder "$work/runner"
: >"$work/runner/urodziny.dat"
runner_shot() {
  rm -rf "$work/runner/shots"
  run_runner "$work/runner" "$(date +%F)" "$1" --shots "$work/runner/shots"
  ((runner_status == 250)) || fail "the runner ended with $runner_status after '$1'"
  rgb "$work/runner/shots/$2" "$work/$3.rgb"
}
runner_shot "" 0001.png menu
runner_shot "down" exit.png one_down
runner_shot "down down" exit.png two_down
runner_shot "down down down" exit.png three_down

make_folder "$work/run"
: >"$work/run/urodziny.dat"
# at_menu [VAR=VALUE...]: a window program at the menu's key wait.
at_menu() {
  start_window "$work/run" "$@"
  shows "$work/menu.rgb" 60 || fail "the window never showed the runner's menu: $(keep_evidence "$work/menu.rgb" menu)"
}

at_menu
xdotool type P
shows "$work/one_down.rgb" 60 || fail "a typed P did not move the highlight exactly once"
xdotool key KP_Down
shows "$work/two_down.rgb" 60 || fail "the keypad's Down did not act as Down"
# Keys are read in the order they come: had either Alt+Enter reached the program (as Enter
# on the third item), the ↓ after them would not land on the fourth item.
xdotool key alt+Return alt+Return Down
shows "$work/three_down.rgb" 60 || fail "Alt+Enter reached the program: $(keep_evidence "$work/three_down.rgb" alt-enter)"

# The program at the menu gets the break by what (a command run with the window's id at
# hand), and must end with "^C" and 255.
expect_break() {
  local what=$1
  shift
  "$@"
  wait_exit 60
  ((status == 255)) || fail "$what: status $status, not 255: $(cat "$work/run/window.err")"
  [[ $(cat "$work/run/window.out") == "^C" ]] || fail "$what printed '$(cat "$work/run/window.out")', not ^C"
}
expect_break "Ctrl+Pause" xdotool key ctrl+Pause
at_menu SDL_NO_SIGNAL_HANDLERS=1  # the environment cannot take the break away from SIGTERM
expect_break "SIGTERM at the menu" kill -TERM "$program"
at_menu
expect_break "SIGHUP at the menu" kill -HUP "$program"
at_menu
expect_break "the close button" "$work/send_close" "$wid"
note "text input, keypad, Alt+Enter, Ctrl+Pause, SIGTERM, SIGHUP and the close button as expected"
