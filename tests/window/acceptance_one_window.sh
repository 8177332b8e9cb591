#!/bin/bash
# One window per list, with real windows under Xvfb:
#   - a second window program in the folder of a running one prints one line on standard
#     error, shows a message box (closed here as a window manager closes it), ends with 75
#     and touches nothing; the first goes on: its delete changes the list, which is then
#     byte for byte what the first wrote, with the deleted record kept aside;
#   - while the first runs, the companion's writers (check --repair, import, restore) are
#     refused with 75 and the list stays as it is; its readers work;
#   - after the first has ended, the writers work, and another window starts;
#   - SIGKILL of a window releases the lock: a window started after it works.
# Usage: bash acceptance_one_window.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/lib/acceptance.sh"
acc_begin acceptance_one_window "$@"
cli=$(dirname "$window")/solberiantus-cli
cc -O1 -o "$work/send_close" "$source/tests/window/send_close.c" -lX11 || fail "cannot build send_close"
start_xvfb 640x480

make_folder "$work/reference"
: >"$work/reference/urodziny.dat"
run_runner "$work/reference" "$(date +%F)" "" --shots "$work/reference/shots"
rgb "$work/reference/shots/0001.png" "$work/menu.rgb"

folder=$work/list
make_folder "$folder"
record Anna Kowalska "" 3 1 1984 >"$work/anna.dat"
record Jan Nowak Janek 9 9 1960 >"$work/jan.dat"
cat "$work/anna.dat" "$work/jan.dat" >"$folder/urodziny.dat"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lis;Ewa;;;\r\nFN:Ewa Lis\r\nBDAY:1980-03-03\r\nEND:VCARD\r\n' >"$work/ewa.vcf"
held="solberiantus: the list in $folder is already open in another window"

# ---- the first window, and a second one beside it
start_window "$folder"
first=$program first_wid=$wid
shows "$work/menu.rgb" 60 || fail "the first window never showed the menu: $(keep_evidence "$work/menu.rgb" first)"
cp "$folder/urodziny.dat" "$work/before.dat"
(cd "$folder" && exec "$window" >"$work/second.out" 2>"$work/second.err") &
second=$!
box=
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
  # (xdotool does not find the box by name; xwininfo lists it, in hexadecimal)
  box=$(xwininfo -root -tree | awk -v first="$(printf '0x%x' "$first_wid")" '/"SOLBERIANTUS"/ && $1 != first { print $1; exit }')
  [[ -n $box ]] && break
  kill -0 "$second" 2>/dev/null || break
  sleep 0.05
done
[[ -n $box ]] || fail "the second window program showed no message box: $(cat "$work/second.err")"
[[ $(cat "$work/second.err") == "$held" ]] || fail "the second window program said '$(cat "$work/second.err")'"
"$work/send_close" "$box"
status=0
deadline=$((SECONDS + 60))
while kill -0 "$second" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
kill -0 "$second" 2>/dev/null && { kill -KILL "$second"; fail "closing the message box did not end the second program"; }
wait "$second" || status=$?
((status == 75)) || fail "the second window program ended with $status, not 75"
[[ ! -s $work/second.out ]] || fail "the second window program wrote '$(cat "$work/second.out")'"
cmp -s "$work/before.dat" "$folder/urodziny.dat" || fail "the second window program changed the list"
[[ ! -e $folder/urodziny-usuniete.dat ]] || fail "the second window program made a side file"

# The first goes on: "Edytuj spis urodzin", "Usun urodziny", row 1.
wid=$first_wid
xdotool windowfocus "$wid"  # the keys go to the focused window, whatever the box did with the focus
send down enter down down enter enter
deadline=$((SECONDS + 60))
while [[ $(stat -c %s "$folder/urodziny.dat") != 774 ]] && ((SECONDS < deadline)); do sleep 0.05; done
cmp -s "$work/jan.dat" "$folder/urodziny.dat" || fail "after the first window's delete the list is not Jan's record alone"
cmp -s "$work/anna.dat" "$folder/urodziny-usuniete.dat" || fail "the deleted record was not kept aside byte for byte"

# ---- the companion while the window runs: writers refused, readers served
head -c 300 "$work/anna.dat" >>"$folder/urodziny.dat"  # a cut record for the repair to find
cp "$folder/urodziny.dat" "$work/held.dat"
cp "$folder/urodziny-usuniete.dat" "$work/kept.dat"
for command in "check --repair" "import $work/ewa.vcf" "restore 1"; do
  status=0
  # shellcheck disable=SC2086  # the command's words
  "$cli" $command --file "$folder/urodziny.dat" >"$work/cli.out" 2>"$work/cli.err" || status=$?
  ((status == 75)) || fail "'$command' while a window has the list ended with $status, not 75"
  [[ $(cat "$work/cli.err") == "$held" ]] || fail "'$command' while a window has the list said '$(cat "$work/cli.err")'"
  cmp -s "$work/held.dat" "$folder/urodziny.dat" || fail "'$command' changed the list although it was refused"
  cmp -s "$work/kept.dat" "$folder/urodziny-usuniete.dat" || fail "'$command' changed the side file although it was refused"
done
status=0
"$cli" check --file "$folder/urodziny.dat" >"$work/cli.out" 2>&1 || status=$?
((status == 1)) || fail "check (a reader) ended with $status while the window runs: $(cat "$work/cli.out")"
"$cli" deleted --file "$folder/urodziny.dat" >"$work/cli.out" 2>&1 || fail "deleted (a reader) failed while the window runs"

# "Wroc", then "Wyjscie"
send down down down enter down down down down enter
wait_exit 60
((status == 0)) || fail "the first window ended with $status after Wyjscie"

# ---- after it: the writers work
"$cli" check --repair --file "$folder/urodziny.dat" >"$work/cli.out" 2>&1 || status=$?
((status == 1)) || fail "check --repair after the window ended with $status: $(cat "$work/cli.out")"
cmp -s "$work/jan.dat" "$folder/urodziny.dat" || fail "check --repair did not cut the list to its whole records"
"$cli" import "$work/ewa.vcf" --file "$folder/urodziny.dat" >"$work/cli.out" 2>&1 || fail "import after the window failed: $(cat "$work/cli.out")"
"$cli" restore 1 --file "$folder/urodziny.dat" >"$work/cli.out" 2>&1 || fail "restore after the window failed: $(cat "$work/cli.out")"
[[ $(stat -c %s "$folder/urodziny.dat") == $((3 * 774)) ]] || fail "after import and restore the list has $(stat -c %s "$folder/urodziny.dat") bytes"
cmp -s "$work/anna.dat" <(tail -c 774 "$folder/urodziny.dat") || fail "restore did not put Anna's record back byte for byte"

# ---- a window started after the first has ended works; SIGKILL releases the lock
start_window "$folder"
shows "$work/menu.rgb" 60 || fail "a window started after the first had ended never showed the menu"
kill -KILL "$program"
wait "$program" 2>/dev/null || true
program=
start_window "$folder"
shows "$work/menu.rgb" 60 || fail "a window started after SIGKILL of the last never showed the menu: $(cat "$folder/window.err")"
status=0
"$cli" restore 1 --file "$folder/urodziny.dat" >/dev/null 2>&1 || status=$?
((status == 75)) || fail "restore beside the window started after the SIGKILL ended with $status, not 75"
send down down down down enter
wait_exit 60
((status == 0)) || fail "the last window ended with $status after Wyjscie"
note "PASS"
