# Shared by the window tests (sourced, not run): a private Xvfb, a run folder, the window
# program started in it, and screenshots compared with the runner's shots.
# Sets: work (a temporary folder), run (the program's folder in it), wid, program_pid.

work=$(mktemp -d)
run="$work/run"
xvfb_pid= program_pid= wid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$(basename "$0" .sh): $*" >&2; exit 1; }

# start_xvfb WxH: a virtual screen of that size on a free display, as DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# make_run_folder SOURCE-DIR: the driver and font files and an empty data file.
make_run_folder() {
  mkdir -p "$run"
  cp -r "$1/bgi" "$run/bgi"
  : >"$run/urodziny.dat"
}

# runner_picture RUNNER KEYS SHOT NAME: the runner's shot SHOT (e.g. 0001.png or exit.png)
# after KEYS, as raw RGB in $work/NAME.rgb.
runner_picture() {
  local status=0
  rm -rf "$work/shots"
  (cd "$run" && "$1" --keys "$2" --shots "$work/shots") || status=$?
  [ "$status" -eq 250 ] || fail "runner ended with $status, not 250"
  convert "$work/shots/$3" -depth 8 "rgb:$work/$4.rgb"
}

# start_program WINDOW-BINARY [ARGS...]: starts it in the run folder (standard output in
# $work/out) and waits for its window.
start_program() {
  (cd "$run" && exec "$@" >"$work/out" 2>/dev/null) &
  program_pid=$!
  wid=$(timeout 20 xdotool search --sync --name '^SOLBERIANTUS$' | head -n1) || fail "no window appeared"
}

# shows NAME SECONDS: polls the window until it shows $work/NAME.rgb.
shows() {
  local tries=$(($2 * 5))
  for _ in $(seq "$tries"); do
    if timeout 5 import -window "$wid" -depth 8 "rgb:$work/window.rgb" 2>/dev/null && cmp -s "$work/window.rgb" "$work/$1.rgb"; then
      return 0
    fi
    sleep 0.2
  done
  timeout 5 import -window "$wid" "/tmp/$(basename "$0" .sh)-last.png" 2>/dev/null || true
  return 1
}

# wait_program SECONDS: waits for the program to end; its exit status in $status.
wait_program() {
  for _ in $(seq $(($1 * 10))); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$program_pid" 2>/dev/null && fail "the window program did not end"
  status=0
  wait "$program_pid" || status=$?
  program_pid=
}
