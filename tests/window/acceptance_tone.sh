#!/bin/bash
# The menu tone. Every character a menu reads gives one tone of 20 ms at about 494 Hz:
# here P, H, a lower-case letter, Escape and Enter in the main menu and the submenu, each
# alone; an arrow is two characters read at once, so its two tones come as one burst of
# 40 ms. Nothing else sounds, the intro and the farewell included.
#   - In the program's own time, through the runner's recording (--audio), which no load
#     on the machine can stretch or cut: every burst's length to the sample, and its pitch.
#   - For real, in the window, whose speaker goes through SDL's disk audio output to a
#     file: the same bursts, as many, in the same order, at the same pitch. Their lengths
#     there say nothing about the tone: the output's thread writes one buffer of whatever
#     sounds each time it runs, so on a loaded machine it writes fewer buffers than the
#     wall clock allows and a burst comes out short, while the program's own 20 ms pause
#     may run long.
# Usage: bash acceptance_tone.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR HELPERS-DIR
set -euo pipefail
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin acceptance_tone "$@"
[[ -x $helpers/tone_bursts ]] || fail "no tone_bursts in the helpers' folder '$helpers'"
start_xvfb 640x480

# Main menu: P P H (item 2), a, Escape, ↓ (item 3), H (item 2), Enter; submenu: P P P,
# Enter ("Wroc"); main menu: P P P P, Enter ("Wyjscie"). The bursts each key gives: 1 for
# a character alone, 2 for the arrow's two.
keys=('"P"' '"P"' '"H"' '"a"' esc down '"H"' enter '"P"' '"P"' '"P"' enter '"P"' '"P"' '"P"' '"P"' enter)
tones=(1 1 1 1 1 2 1 1 1 1 1 1 1 1 1 1 1)

# check_bursts FILE WHAT JOIN AWK-CHECK: the bursts that tone_bursts finds in FILE are one a
# key, in order, each at about 494 Hz; a burst that starts less than JOIN ms after the one
# before it ends is still that key's. AWK-CHECK may judge each key's burst further, given n
# (the key's number), ms (its tones' length in ms) and $3 (the burst's length in ms).
check_bursts() {
  "$helpers/tone_bursts" "$1" >"$work/$2.bursts" || fail "tone_bursts could not read the $2's samples"
  awk -v tones="${tones[*]}" -v what="$2" -v join="$3" '
    BEGIN { count = split(tones, t, " ") }
    $1 == "burst" {
      if ($4 < 494 * 0.98 || $4 > 494 * 1.02) { printf "%s: burst at %.1f ms is at %.1f Hz, not about 494 Hz\n", what, $2, $4; bad = 1 }
      if (n > 0 && $2 - end < join) { end = $2 + $3; next }
      n++; ms = t[n] * 20; end = $2 + $3
      '"$4"'
    }
    END {
      if (n != count) { printf "%s: %d bursts, not %d\n", what, n, count; bad = 1 }
      exit bad
    }' "$work/$2.bursts" || fail "the $2's bursts are not the menu tone: $(tr '\n' ' ' <"$work/$2.bursts")"
}

# ---- the program's time: the runner, with 150 ms between keys so that each burst stands apart
make_folder "$work/runner"
: >"$work/runner/urodziny.dat"
script=
for key in "${keys[@]}"; do script+="$key wait:150 "; done
run_runner "$work/runner" "$(date +%F)" "$script" --audio "$work/runner.wav" --shots "$work/runner/shots"
((runner_status == 0)) || fail "Wyjscie ended the runner with $runner_status: $(cat "$work/runner/runner.out")"
# The runner's clock only moves as the program pauses and waits: a tone is its 20 ms to
# the sample (882 samples, 20.0 ms), the arrow's two 40.0 ms.
check_bursts "$work/runner.wav" runner 0 \
  'if ($3 < ms - 0.1 || $3 > ms + 0.1) { printf "runner: burst %d lasts %.1f ms, not %d ms\n", n, $3, ms; bad = 1 }'

# ---- for real: the window, its speaker written to a pipe
# The window lets its audio output go after 2 s of silence at a key wait and opens it
# again at the next tone, which opens the output's file afresh. A pipe keeps every
# opening's samples in one file however long a key takes to arrive: the reader opens the
# pipe again each time the writer has closed it, until told to end.
mkfifo "$work/speaker.pipe"
(while [[ ! -e $work/speaker.end ]]; do cat "$work/speaker.pipe"; done >"$work/window.raw") &
reader=$!
# A delay of 2 ms a buffer of 256 samples (5.8 ms): the file runs ahead of the wall clock
# when nothing holds the output's thread up, so that a tone is caught in many buffers,
# and far fewer under load.
make_folder "$work/window"
: >"$work/window/urodziny.dat"
start_window "$work/window" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/speaker.pipe" SDL_DISKAUDIODELAY=2
rgb "$work/runner/shots/0001.png" "$work/expected.rgb"
shows "$work/expected.rgb" 60 || fail "the window never showed the menu: $(keep_evidence "$work/expected.rgb" menu)"
# One key at a time: each at a key wait of its own (the window shows the runner's picture
# of the next one before the next key goes), with silence after its tone.
n=0
for key in "${keys[@]}"; do
  n=$((n + 1))
  send "$key"
  ((n < ${#keys[@]})) || break
  rgb "$work/runner/shots/$(printf %04d $((n + 1))).png" "$work/expected.rgb"
  shows "$work/expected.rgb" 60 || fail "after key $n ($key) the window differs from the runner: $(keep_evidence "$work/expected.rgb" "key$n")"
  sleep 0.3
done
wait_exit 60
[[ $status == 0 ]] || fail "Wyjscie ended the window program with $status"
# The program has closed the pipe. A reader still draining it ends at its end of file; one
# that waits for a writer is woken by a writer that comes and goes, until the loop sees
# that it is over.
touch "$work/speaker.end"
for _ in $(seq 600); do
  kill -0 "$reader" 2>/dev/null || break
  exec {poke}<>"$work/speaker.pipe"
  exec {poke}>&-
  sleep 0.05
done
kill -0 "$reader" 2>/dev/null && fail "the speaker's reader did not end"
wait "$reader" || fail "the speaker's reader failed"
# The arrow's two tones may come apart there: the output's thread can write a buffer (5.8
# ms) between them while the program is held up. Keys are 300 ms apart or more.
check_bursts "$work/window.raw" window 30 ""
note "PASS: $(grep -c '^burst ' "$work/runner.bursts") bursts of 20 ms (the arrow's 40 ms) at 494 Hz in the runner's time, as many at that pitch in the window"
