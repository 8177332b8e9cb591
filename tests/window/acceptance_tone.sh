#!/bin/bash
# The menu tone for real: the window program plays through SDL's disk audio output,
# which writes the speaker's samples to a file, and the samples are analysed. Every
# character a menu reads must give one burst of about 20 ms at about 494 Hz: here P, H,
# a lower-case letter, Escape and Enter in the main menu and the submenu, each alone;
# an arrow is two characters read at once, so its two tones come as one burst of about
# 40 ms. Nothing else sounds, the intro and the farewell included.
# Usage: bash acceptance_tone.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR HELPERS-DIR
set -euo pipefail
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin acceptance_tone "$@"
[[ -x $helpers/tone_bursts ]] || fail "no tone_bursts in the helpers' folder '$helpers'"
start_xvfb 640x480

make_folder "$work/run"
: >"$work/run/urodziny.dat"
(cd "$work/run" && "$runner" --keys "" --shots "$work/shots" >/dev/null) || [[ $? == 250 ]] || fail "the runner failed"
rgb "$work/shots/0001.png" "$work/menu.rgb"

# The disk output paces itself by a delay per buffer; 6 ms for a buffer of 256 samples
# (5.8 ms) keeps the file's time within a few per cent of the program's.
start_window "$work/run" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/tone.raw" SDL_DISKAUDIODELAY=6
shows "$work/menu.rgb" 15 || fail "the window never showed the menu"

# One key at a time, far enough apart for each tone to stand alone, and never 2 s apart:
# after 2 s of silence at a key wait the window lets its audio output go, and opening it
# again starts the disk output's file afresh. Main menu: P P H
# (item 2), a, Escape, ↓ (item 3), H (item 2), Enter; submenu: P P P, Enter ("Wroc");
# main menu: P P P P, Enter ("Wyjscie").
xdotool type --delay 150 "PPHa"
sleep 0.15; xdotool key Escape
sleep 0.15; xdotool key Down
sleep 0.15; xdotool type H
sleep 0.15; xdotool key Return
sleep 0.3; xdotool type --delay 150 "PPP"
sleep 0.15; xdotool key Return
sleep 0.3; xdotool type --delay 150 "PPPP"
sleep 0.15; xdotool key Return
wait_exit 10
[[ $status == 0 ]] || fail "Wyjscie ended the window program with $status"

"$helpers/tone_bursts" "$work/tone.raw" >"$work/bursts"
# The expected bursts in order: 1 for a character alone, 2 for the arrow's two.
expected=(1 1 1 1 1 2 1 1 1 1 1 1 1 1 1 1 1)
found=$(awk '$1 == "bursts" { print $2 }' "$work/bursts")
((found == ${#expected[@]})) || fail "$found bursts, not ${#expected[@]}: $(tr '\n' ' ' <"$work/bursts")"
# A tone is on for 20 ms of the program's time, while the output takes 256 samples
# (5.8 ms) at a time at its own pace: a burst lasts some whole number of buffers near
# 20 ms, one more or less when the output's thread runs late.
awk -v tones="${expected[*]}" '
  BEGIN { split(tones, t, " ") }
  $1 == "burst" {
    n++; ms = t[n] * 20
    if ($3 < ms - 10 || $3 > ms + 10) { printf "burst %d lasts %.1f ms, not about %d ms\n", n, $3, ms; bad = 1 }
    if ($4 < 494 * 0.98 || $4 > 494 * 1.02) { printf "burst %d is at %.1f Hz, not about 494 Hz\n", n, $4; bad = 1 }
    if (t[n] == 1) { singles++; total += $3; if (min == "" || $3 < min) min = $3; if ($3 > max) max = $3 }
    else arrow = $3
    if (low == "" || $4 < low) low = $4; if ($4 > high) high = $4
  }
  END {
    mean = total / singles
    printf "tone: %d single bursts of %.1f to %.1f ms, mean %.1f; the arrow'"'"'s two tones %.1f ms; %.1f to %.1f Hz\n",
      singles, min, max, mean, arrow, low, high
    if (mean < 15 || mean > 25) { printf "the single bursts last %.1f ms on average, not about 20 ms\n", mean; bad = 1 }
    exit bad
  }' "$work/bursts" || fail "the bursts are not the menu tone: $(tr '\n' ' ' <"$work/bursts")"
note "PASS"
