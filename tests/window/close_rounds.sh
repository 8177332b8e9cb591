#!/bin/bash
# Closing the window, again and again: 24 rounds in three lanes, each lane a display of its
# own. Each round starts the window program, waits until it waits for a key at the menu,
# and closes the window: with Alt+F4 under a window manager (openbox), or with the
# WM_DELETE_WINDOW message that a window manager's close button sends. Every round must
# end with the program's own status for a close (255, "^C"), and nothing on standard error
# may be an X error. In every other round the X server takes SDL's wake-up messages late
# (late_wakeup.c), as a busy server may: the way a close used to end with "X Error of
# failed request: BadWindow ... X_SendEvent" and status 1.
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
alive() { kill -0 "$1" 2>/dev/null; }
dead() { ! kill -0 "$1" 2>/dev/null; }

# lane N: its own Xvfb (lane 0 with openbox too), then its rounds; one line per round in
# $work/laneN.results: "ok" or what went wrong.
lane() {
  local n=$1 dir=$work/lane$1 round late program status wid how
  local lane_pids=()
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
    late=$((round % 2))
    how="WM_DELETE_WINDOW"
    ((n == 0 && round % 4 >= 2)) && how="Alt+F4"
    rm -f "$dir/waits"
    (cd "$dir/run" && CLOSE_WAITS=$dir/waits LATE_WAKEUP=$late SDL_AUDIODRIVER=dummy \
      LD_PRELOAD=$work/late_wakeup.so exec "$window" >"$dir/out" 2>"$dir/err") &
    program=$!
    lane_pids+=("$program")
    local what="round $round ($how, wake-ups $( ((late)) && echo late || echo 'on time'))"
    if ! wid=$(timeout 60 xdotool search --sync --name '^SOLBERIANTUS$' | head -n1) || [[ -z $wid ]]; then
      echo "$what: no window appeared" >>"$dir.results"
      kill "$program" 2>/dev/null || true
      wait "$program" 2>/dev/null || true
      continue
    fi
    # the intro is over and the menu waits for a key
    until_true 60 has_display "$dir/waits" || echo "$what: the program never waited for a key" >>"$dir.results"
    if [[ $how == Alt+F4 ]]; then
      xdotool windowactivate --sync "$wid" 2>/dev/null || true
      xdotool key --clearmodifiers alt+F4
    else
      "$work/send_close" "$wid"
    fi
    if ! until_true 60 dead "$program"; then
      echo "$what: the program did not end" >>"$dir.results"
      kill -9 "$program" 2>/dev/null || true
    fi
    status=0
    wait "$program" || status=$?
    if ((status != 255)); then
      echo "$what: status $status, not 255: $(head -c 400 "$dir/err")" >>"$dir.results"
    elif grep -qE 'X Error|failed request|BadWindow' "$dir/err"; then
      echo "$what: an X error on standard error: $(head -c 400 "$dir/err")" >>"$dir.results"
    elif [[ $(cat "$dir/out") != "^C" ]]; then
      echo "$what: printed '$(cat "$dir/out")', not ^C" >>"$dir.results"
    else
      echo ok >>"$dir.results"
    fi
    # the same window manager and display for the next round: wait until this window is gone
    until_true 20 bash -c "! xdotool search --name '^SOLBERIANTUS$' >/dev/null 2>&1" || true
  done
}

for ((n = 0; n < lanes; ++n)); do
  lane "$n" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
pids=()

results=$(cat "$work"/lane*.results)
count=$(grep -c . <<<"$results" || true)
bad=$(grep -v '^ok$' <<<"$results" || true)
[[ -z $bad ]] || fail "$(grep -c . <<<"$bad") of $count rounds went wrong:
$bad"
((count == lanes * rounds)) || fail "$count rounds reported, not $((lanes * rounds))"
echo "close_rounds: $count closes (Alt+F4 and WM_DELETE_WINDOW, wake-ups late and on time) ended with 255, no X error"
