# Shared by the real-window acceptance scripts (sourced): a private Xvfb, the window
# program in a work folder of its own, its screenshots compared with the headless
# runner's shots for the same keys, date and data file, and data files written byte by
# byte.
#
# A scenario is a list of steps; each step is one line of runner key tokens (down, up,
# left, right, enter, esc, bs, tab, "text" without blanks, byte:N for a Polish letter,
# ctrl-break). The runner plays all of them at once with --shots, which writes the
# canvas at every key wait: shot k is the picture at the k-th key the device hands out.
# The window gets the same keys as real X key events, step by step, and after each step
# it must show, pixel for pixel, the shot of the key wait it has reached.
# shellcheck shell=bash

# acc_begin NAME WINDOW RUNNER SOURCE [HELPERS]: the work folder and the clean-up.
acc_begin() {
  acc_name=$1
  window=$(realpath "$2")
  runner=$(realpath "$3")
  source=$(realpath "$4")
  helpers=${5:+$(realpath "$5")}
  work=$(mktemp -d)
  xvfb_pid=
  program=
  trap acc_cleanup EXIT
}

acc_cleanup() {
  if [[ -n $program ]] && kill -0 "$program" 2>/dev/null; then kill -KILL "$program" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  [[ -n ${KEEP:-} ]] && echo "$acc_name: work folder kept: $work" >&2 && return
  rm -rf "$work"
}

fail() {
  echo "$acc_name: FAIL: $*" >&2
  exit 1
}

note() { echo "$acc_name: $*"; }

# On a failure the pictures are kept here, outside the work folder that is removed.
evidence_dir() {
  local dir=${TMPDIR:-/tmp}/solberiantus-$acc_name
  mkdir -p "$dir"
  echo "$dir"
}

# start_xvfb WxH: a display of our own; Xvfb picks a free number, so scripts run side by side.
start_xvfb() {
  rm -f "$work/display"  # a number left by an earlier screen must not be read as this one's
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  local deadline=$((SECONDS + 60))  # far more than Xvfb needs, even on a loaded machine
  while [[ ! -s $work/display ]] && ((SECONDS < deadline)); do sleep 0.05; done
  [[ -s $work/display ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# make_folder DIR: a folder for one run, with the driver and font files.
make_folder() {
  mkdir -p "$1"
  cp -r "$source/bgi" "$1/bgi"
}

# ---- data files, byte by byte

# text_slot TEXT: the length byte, the characters and zeros up to 256 bytes.
text_slot() {
  local LC_ALL=C text=$1
  local length=${#text}
  printf "\\x$(printf %02x "$length")"
  printf '%s' "$text"
  head -c $((255 - length)) /dev/zero
}

u16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }

# record FIRST LAST NICK DAY MONTH YEAR: one 774-byte record on standard output.
record() {
  text_slot "$1"
  text_slot "$2"
  text_slot "$3"
  u16 "$4"
  u16 "$5"
  u16 "$6"
}

# clear_of_midnight SECONDS: the window program reads the system date, the runner is
# given it; a run that needs SECONDS waits for the next day if today has fewer left.
clear_of_midnight() {
  local left=$(($(date -d 'tomorrow 00:00' +%s) - $(date +%s)))
  if ((left < $1)); then
    note "waiting $((left + 1)) s for midnight to pass"
    sleep $((left + 1))
  fi
}

# ---- the runner

# run_runner DIR TODAY KEYS [OPTIONS...]: the runner in DIR; its status in $runner_status.
run_runner() {
  local dir=$1 today=$2 keys=$3
  shift 3
  runner_status=0
  (cd "$dir" && "$runner" --today "$today" --keys "$keys" "$@" >"$dir/runner.out" 2>&1) || runner_status=$?
}

# rgb PNG OUT: the picture as raw 8-bit RGB, the form the window's screenshots take.
rgb() { convert "$1" -depth 8 "rgb:$2"; }

# ---- the window

# find_window [PID]: the program's window (of the process PID, when given) in $wid; false,
# with $wid empty, when none is there within 60 s or PID has ended. The first window that
# SDL shows is gone a few milliseconds later, made anew for an OpenGL renderer, so a window
# found by its name is taken once the program has answered a ping for it (ping_window.c).
find_window() {
  local pid=${1:-} deadline=$((SECONDS + 60)) found
  local criteria=(--name '^SOLBERIANTUS$')
  [[ -z $pid ]] || criteria=(--all --pid "$pid" "${criteria[@]}")
  [[ -x $work/ping_window ]] || cc -O1 -o "$work/ping_window" "$source/tests/window/ping_window.c" -lX11 ||
    fail "cannot build ping_window"
  wid=
  while ((SECONDS < deadline)); do
    [[ -z $pid ]] || kill -0 "$pid" 2>/dev/null || return 1
    found=$(xdotool search "${criteria[@]}" 2>/dev/null | head -n1) || true
    if [[ -n $found ]] && "$work/ping_window" "$found" 5; then
      wid=$found
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# start_window DIR [VAR=VALUE...] [-- ARGUMENTS...]: the window program in DIR (standard
# output in DIR/window.out), with those variables and arguments; its pid in $program and
# its window in $wid.
start_window() {
  local dir=$1
  shift
  local variables=()
  while (($# > 0)) && [[ $1 != -- ]]; do variables+=("$1") && shift; done
  (($# == 0)) || shift
  (cd "$dir" && exec env "${variables[@]}" "$window" "$@" >"$dir/window.out" 2>"$dir/window.err") &
  program=$!
  find_window "$program" || true
  [[ -n $wid ]] || fail "no window appeared: $(cat "$dir/window.err" 2>/dev/null)"
  xdotool windowfocus "$wid"
}

# wait_exit SECONDS: waits for the window program's end; its status in $status.
wait_exit() {
  local _
  for _ in $(seq $(($1 * 20))); do kill -0 "$program" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$program" 2>/dev/null && fail "the window program did not end within $1 s"
  status=0
  wait "$program" || status=$?
  program=
}

# snap OUT: the window's contents as raw 8-bit RGB. (import can hang for good on a
# window that has just gone, hence the time limit.)
snap() { timeout 5 import -window "$wid" -depth 8 "rgb:$1" 2>/dev/null; }

# shows RGB SECONDS: polls the window until it shows exactly that picture.
shows() {
  local picture=$1 deadline=$((SECONDS + $2))
  while :; do
    if snap "$work/snap.rgb" && cmp -s "$work/snap.rgb" "$picture"; then return 0; fi
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# keep_evidence RGB LABEL: the window's last screenshot and the expected picture as PNGs.
keep_evidence() {
  local dir size
  dir=$(evidence_dir)
  size=$(timeout 5 xwininfo -id "$wid" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  convert -size "$size" -depth 8 "rgb:$work/snap.rgb" "$dir/$2-window.png" 2>/dev/null || true
  convert -size 640x480 -depth 8 "rgb:$1" "$dir/$2-expected.png" 2>/dev/null || true
  echo "$dir/$2-window.png against $dir/$2-expected.png"
}

# ---- following the program: its SDL calls logged, and the program held still

# build_logger: $work/presents.so (animation_presents.c), which a window started with
# LD_PRELOAD=$work/presents.so ANIMATION_PRESENTS_LOG=FILE loads to log into FILE.
build_logger() {
  # shellcheck disable=SC2046  # the compiler's options, word by word
  cc -shared -fPIC -O2 $(pkg-config --cflags sdl2) "$source/tests/window/animation_presents.c" \
    -o "$work/presents.so" -ldl || fail "cannot build the logger of SDL calls"
}

# logged LOG WHAT SECONDS: waits until LOG has a line WHAT and prints the first one's time
# in ns; false when SECONDS pass first.
logged() {
  local deadline=$((SECONDS + $3)) at
  while :; do
    at=$(awk -v what="$2" '$1 == what { print $2; exit }' "$1" 2>/dev/null)
    [[ -n $at ]] && echo "$at" && return 0
    ((SECONDS < deadline)) || return 1
    sleep 0.02
  done
}

# hold: stops the window program (SIGSTOP) and returns once it has stopped; false when it
# has ended. While it is held, what the test sees of it stays true, and what is sent to it
# (signals, X events) waits until go_on lets it run again.
hold() {
  kill -STOP "$program" 2>/dev/null || return 1
  local deadline=$((SECONDS + 60)) state
  while ((SECONDS < deadline)); do
    state=$(sed 's/.*) //' "/proc/$program/stat" 2>/dev/null | cut -d' ' -f1)
    [[ $state == [tT] ]] && return 0
    [[ -z $state || $state == Z ]] && return 1
    sleep 0.01
  done
  fail "the window program would not stop"
}
go_on() { kill -CONT "$program" 2>/dev/null || true; }

# sleep_until NS: until the clock that date +%s%N reads reaches NS.
sleep_until() {
  local left=$(($1 - $(date +%s%N)))
  ((left <= 0)) || sleep "$(printf '%d.%09d' $((left / 1000000000)) $((left % 1000000000)))"
}

# hold_in_intro OPENED MS: holds the program MS ms after OPENED, the time of its first
# present; false, with the program let go, when it has ended or 3 s have passed since
# OPENED by then. The intro's pauses take 3.2 s from that present at the least, however
# loaded the machine: a program held before then is in its intro.
hold_in_intro() {
  sleep_until $(($1 + $2 * 1000000))
  hold && (($(date +%s%N) - $1 < 3000000000)) && return 0
  go_on
  return 1
}

# again WHY ATTEMPT: a run whose timing the test could not arrange (WHY) is ended, to be
# made again; after the third, the test fails.
again() {
  ((${2} < 3)) || fail "$1, in three runs"
  note "$1; again"
  kill -KILL "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=
}

# ---- keys

# X keysyms of the ISO-8859-2 letters that a step may type as byte:N.
declare -A latin2_keysym=([177]=aogonek [230]=cacute [234]=eogonek [179]=lstroke [241]=nacute
                          [243]=oacute [182]=sacute [188]=zacute [191]=zabovedot)

# token_keys TOKEN: how many keys the device hands out for it.
token_keys() {
  case $1 in
    \"*\") local text=${1#\"}; text=${text%\"}; echo ${#text} ;;
    ctrl-break) echo 0 ;;
    *) echo 1 ;;
  esac
}

# send TOKEN...: the tokens as real X key events to the focused window.
send() {
  local token
  for token in "$@"; do
    case $token in
      \"*\") local text=${token#\"}; xdotool type --delay 30 -- "${text%\"}" ;;
      byte:*) xdotool key -- "${latin2_keysym[${token#byte:}]:?no keysym for $token}" ;;
      down) xdotool key Down ;;
      up) xdotool key Up ;;
      left) xdotool key Left ;;
      right) xdotool key Right ;;
      enter) xdotool key Return ;;
      esc) xdotool key Escape ;;
      bs) xdotool key BackSpace ;;
      tab) xdotool key Tab ;;
      ctrl-break) xdotool key ctrl+Pause ;;
      *) fail "no X key for the token $token" ;;
    esac
  done
}

# play_steps DIR TODAY STEP...: the scenario, in the runner (in DIR/runner, which must
# hold the data file) and then in the window (in DIR/window, with an identical copy),
# compared at every step. When the runner's program ends on the last step, the window's
# must end with the same status, in $status; otherwise $status is "running".
play_steps() {
  local dir=$1 today=$2
  shift 2
  local steps=("$@") keys="" step token
  for step in "${steps[@]}"; do keys+=" $step"; done
  run_runner "$dir/runner" "$today" "$keys" --shots "$dir/runner/shots"
  start_window "$dir/window"
  local consumed=0 n=0 shot
  shows_shot() {  # the picture of the key wait after $consumed keys
    shot=$dir/runner/shots/$(printf %04d $((consumed + 1))).png
    rgb "$shot" "$work/expected.rgb"
    shows "$work/expected.rgb" 60 || fail "step $n ($1): the window differs from the runner's shot $(basename "$shot"):" \
      "$(keep_evidence "$work/expected.rgb" "step$n")"
  }
  shows_shot "start"
  for step in "${steps[@]}"; do
    n=$((n + 1))
    # shellcheck disable=SC2086  # a step is a list of tokens
    send $step
    for token in $step; do consumed=$((consumed + $(token_keys "$token"))); done
    if ((n == ${#steps[@]} && runner_status != 250)); then
      # the runner's program ended on the last step: the window's must end the same way
      wait_exit 60
      ((status == runner_status)) || fail "step $n ($step): the window ended with $status, the runner with $runner_status"
      return
    fi
    shows_shot "$step"
  done
  status=running
}
