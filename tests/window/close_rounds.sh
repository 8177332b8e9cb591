#!/bin/bash
# Closing the window, again and again: 24 rounds in three lanes, each lane a display of its
# own. Each round starts the window program, waits until it waits for a key at the menu,
# and closes the window: with Alt+F4 under a window manager (openbox), or with the
# WM_DELETE_WINDOW message that a window manager's close button sends. Every round must
# end with the program's own status for a close (255, "^C"), and nothing on standard error
# may be an X error. In every other round the X server takes SDL's wake-up messages late
# (late_wakeup.c), as a busy server may: the way a close used to end with "X Error of
# failed request: BadWindow ... X_SendEvent" and status 1. The close goes to the window the
# program has once it waits for a key, and the test's own senders (send_close.c, xdotool)
# must say they delivered it: an error of theirs is told apart from the program's.
# Usage: bash close_rounds.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
window=$(realpath "$1") source=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "close_rounds: $*" >&2; exit 1; }

cc -o "$work/send_close" "$here/send_close.c" -lX11 || fail "cannot build send_close"
cc -shared -fPIC -o "$work/late_wakeup.so" "$here/late_wakeup.c" -ldl || fail "cannot build late_wakeup.so"

readonly lanes=3 rounds=8  # 12 of them held: the old program failed every held round

# until_true SECONDS COMMAND...: polls COMMAND every 50 ms until it succeeds, at most SECONDS.
until_true() {
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 20; ++i)); do "$@" && return 0; sleep 0.05; done
  return 1
}
has_window_manager() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
has_display() { [[ -s $1 ]]; }
dead() { ! kill -0 "$1" 2>/dev/null; }

# The program's window, once it waits for a key: the one window of its process with the
# program's name. (SDL makes the window anew when it picks an OpenGL renderer, so the first
# one it shows is destroyed at once; a search before the key wait may find that one.)
the_window() {
  local found
  found=$(xdotool search --all --pid "$1" --name '^SOLBERIANTUS$' 2>/dev/null) || return 1
  [[ -n $found && $(grep -c . <<<"$found") == 1 ]] && echo "$found"
}
has_no_window() { ! xdotool search --all --pid "$1" --name '^SOLBERIANTUS$' >/dev/null 2>&1; }

# round DIR N ROUND LATE HOW: one round, on the lane's display; prints one line, "ok" or
# what went wrong. Every step's status is looked at: the program's, the sender's, xdotool's.
round() {
  local dir=$1 n=$2 round=$3 late=$4 how=$5 program status wid
  local what="round $round ($how, wake-ups $( ((late)) && echo late || echo 'on time'))"
  rm -f "$dir/waits"
  (cd "$dir/run" && CLOSE_WAITS=$dir/waits LATE_WAKEUP=$late SDL_AUDIODRIVER=dummy \
    LD_PRELOAD=$work/late_wakeup.so exec "$window" >"$dir/out" 2>"$dir/err") &
  program=$!
  lane_pids+=("$program")
  local problem=
  # the intro is over and the menu waits for a key
  if ! until_true 60 has_display "$dir/waits"; then
    problem="the program never waited for a key: $(head -c 400 "$dir/err")"
  elif ! wid=$(until_true 60 the_window "$program"); then
    problem="no single window of the program: $(xdotool search --pid "$program" 2>&1 | head -c 200)"
  elif [[ $how == Alt+F4 ]]; then
    if ! timeout 60 xdotool windowactivate --sync "$wid" >"$dir/sender.err" 2>&1; then
      problem="the window could not be made active: $(head -c 400 "$dir/sender.err")"
    elif ! xdotool key --clearmodifiers alt+F4 >"$dir/sender.err" 2>&1; then
      problem="xdotool could not press Alt+F4: $(head -c 400 "$dir/sender.err")"
    fi
  elif ! "$work/send_close" "$wid" 2>"$dir/sender.err"; then
    problem="the test's sender failed: $(head -c 400 "$dir/sender.err")"
  fi
  if [[ -n $problem ]]; then
    kill -9 "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    echo "$what: $problem"
    return
  fi
  if ! until_true 60 dead "$program"; then
    kill -9 "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    echo "$what: the program did not end"
    return
  fi
  status=0
  wait "$program" || status=$?
  if ((status != 255)); then
    echo "$what: status $status, not 255: $(head -c 400 "$dir/err")"
  elif grep -qE 'X Error|failed request|BadWindow' "$dir/err"; then
    echo "$what: an X error on the program's standard error: $(head -c 400 "$dir/err")"
  elif [[ $(cat "$dir/out") != "^C" ]]; then
    echo "$what: printed '$(cat "$dir/out")', not ^C"
  else
    echo ok
  fi
  # the same window manager and display for the next round: this window gone first
  until_true 20 has_no_window "$program" || true
}

# lane N: its own Xvfb (lane 0 with openbox too), then its rounds; one line per round in
# $work/laneN.results: "ok" or what went wrong.
lane() {
  local n=$1 dir=$work/lane$1 round how
  lane_pids=()
  trap 'for pid in "${lane_pids[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
  mkdir -p "$dir/run" "$dir/home"
  cp -r "$source/bgi" "$dir/run/bgi"
  : >"$dir/run/urodziny.dat"
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  lane_pids+=($!)
  until_true 20 has_display "$dir/display" || { echo "Xvfb did not start" >"$dir.results"; return; }
  export DISPLAY=":$(head -n1 "$dir/display")"
  if ((n == 0)); then
    HOME=$dir/home XDG_CONFIG_HOME=$dir/home XDG_RUNTIME_DIR=$dir/home openbox >"$dir/openbox.log" 2>&1 &
    lane_pids+=($!)
    until_true 20 has_window_manager || { echo "openbox did not start" >"$dir.results"; return; }
  fi
  for ((round = 1; round <= rounds; ++round)); do
    how="WM_DELETE_WINDOW"
    ((n == 0 && round % 4 >= 2)) && how="Alt+F4"
    round "$dir" "$n" "$round" $((round % 2)) "$how" >>"$dir.results"
  done
}

for ((n = 0; n < lanes; ++n)); do
  lane "$n" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
pids=()

results=$(cat "$work"/lane*.results 2>/dev/null || true)
count=$(grep -c . <<<"$results" || true)
bad=$(grep -v '^ok$' <<<"$results" || true)
[[ -z $bad ]] || fail "$(grep -c . <<<"$bad") of $count rounds went wrong:
$bad"
for ((n = 0; n < lanes; ++n)); do
  reported=$(grep -c . "$work/lane$n.results" 2>/dev/null || true)
  ((reported == rounds)) || fail "lane $n reported ${reported:-0} rounds, not $rounds"
done
echo "close_rounds: $count closes (Alt+F4 and WM_DELETE_WINDOW, wake-ups late and on time) ended with 255, no X error"
