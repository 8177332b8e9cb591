#!/bin/bash
# The window program under Xvfb against the headless runner: after ↓ ↓ at the main menu
# the window shows, pixel for pixel, what the runner's shot shows; then "Wyjscie" ends it
# with status 0.
# Usage: bash menu_window.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
window=$(realpath "$1") runner=$(realpath "$2") source=$(realpath "$3")

work=$(mktemp -d)
xvfb_pid= program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "menu_window: $*" >&2; exit 1; }

# A virtual screen of exactly 640 x 480, so that the largest scale that fits is 1.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

mkdir "$work/run"
cp -r "$source/bgi" "$work/run/bgi"
: >"$work/run/urodziny.dat"

# The runner's pictures: the menu's first key wait, and the wait after ↓ ↓.
status=0
(cd "$work/run" && "$runner" --keys "down down" --shots "$work/shots") || status=$?
[ "$status" -eq 250 ] || fail "runner ended with $status, not 250"
convert "$work/shots/0001.png" -depth 8 "rgb:$work/menu.rgb"
convert "$work/shots/exit.png" -depth 8 "rgb:$work/after.rgb"

(cd "$work/run" && exec "$window" --these --are --ignored) &
program_pid=$!
wid=$(timeout 20 xdotool search --sync --name '^SOLBERIANTUS$' | head -n1) || fail "no window appeared"

# Polls the window until it shows the picture, for at most $2 seconds.
shows() {
  local picture=$1 tries=$(($2 * 5))
  for _ in $(seq "$tries"); do
    if import -window "$wid" -depth 8 "rgb:$work/window.rgb" 2>/dev/null && cmp -s "$work/window.rgb" "$picture"; then
      return 0
    fi
    sleep 0.2
  done
  import -window "$wid" "$work/window.png" 2>/dev/null && cp "$work/window.png" /tmp/menu_window-last.png
  return 1
}

shows "$work/menu.rgb" 30 || fail "the window never showed the runner's menu (last screenshot: /tmp/menu_window-last.png)"
xdotool windowfocus "$wid"
xdotool key --delay 60 Down Down
shows "$work/after.rgb" 10 || fail "after Down Down the window differs from the runner's shot (see /tmp/menu_window-last.png)"

# From the third item, ↓ ↓ reaches "Wyjscie"; Enter plays the farewell and leaves.
xdotool key --delay 60 Down Down Return
for _ in $(seq 200); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the window program did not leave after Wyjscie"
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "the window program ended with $status, not 0"
echo "menu_window: the window matched the runner and left with status 0"
