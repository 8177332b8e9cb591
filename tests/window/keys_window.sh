#!/bin/bash
# Real X key events in the window: a typed capital P arrives once, as the character 80
# (text input, with no second copy from the key event), the keypad's ↓ with Num Lock off
# is ↓, Alt+Enter never reaches the program, and Ctrl+Pause is Ctrl+Break ("^C", 255).
# SIGTERM, SIGHUP and the close button at a key wait end the program the same way.
# Usage: bash keys_window.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
window=$(realpath "$1") runner=$(realpath "$2") source=$(realpath "$3")
source "$(dirname "$0")/window_helpers.bash"

start_xvfb 640x480
make_run_folder "$source"
runner_picture "$runner" "" 0001.png menu
runner_picture "$runner" "down" exit.png one_down
runner_picture "$runner" "down down" exit.png two_down

start_program "$window"
shows menu 30 || fail "the window never showed the runner's menu"
xdotool windowfocus "$wid"
xdotool type P
shows one_down 10 || fail "a typed P did not move the highlight exactly once"
xdotool key KP_Down
shows two_down 10 || fail "the keypad's Down did not act as Down"
xdotool key alt+Return
sleep 1
xdotool key alt+Return
sleep 1
shows two_down 10 || fail "Alt+Enter reached the program"
# The program at the menu gets the break by what (a command run with the window's id at
# hand), and must end with "^C" and 255.
expect_break() {
  local what=$1
  shift
  "$@"
  wait_program 10
  [ "$status" -eq 255 ] || fail "$what: status $status, not 255"
  [ "$(cat "$work/out")" = "^C" ] || fail "$what printed '$(cat "$work/out")', not ^C"
}
at_menu() {
  start_program "$window"
  shows menu 30 || fail "the window never showed the runner's menu"
}

expect_break "Ctrl+Pause" xdotool key ctrl+Pause
SDL_NO_SIGNAL_HANDLERS=1 at_menu  # the environment cannot take the break away from SIGTERM
expect_break "SIGTERM at the menu" kill -TERM "$program_pid"
at_menu
expect_break "SIGHUP at the menu" kill -HUP "$program_pid"
cc -o "$work/send_close" "$(dirname "$0")/send_close.c" -lX11 || fail "cannot build send_close"
at_menu
expect_break "the close button" "$work/send_close" "$wid"
echo "keys_window: text input, keypad, Alt+Enter, Ctrl+Pause, SIGTERM, SIGHUP and the close button as expected"
