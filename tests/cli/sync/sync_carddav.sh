# sync end to end: two lists A and B, each with its own vdir, kept in step through one
# address book on a real Radicale by vdirsyncer. People are added, edited and deleted with
# the runner's keys, as in the window, and each side does what a timer does: vdirsyncer,
# sync, vdirsyncer.
set -euo pipefail
CLI=$(realpath "$1") RUNNER=$(realpath "$2") SRC=$(realpath "$3")
source "$(dirname "$0")/sync_helpers.bash"

start_radicale
for side in A B; do
  configure_vdirsyncer $side
  cp -r "$SRC/bgi" "$tmp/$side/bgi"
  : > "$tmp/$side/urodziny.dat"
done
make_list "$tmp/A/urodziny.dat" Jan Kowalski Janek 15 3 1980

# A timer's round on one side: the server's news into the folder, the sync, back out.
round() {
  vdirsyncer_sync $1
  "$CLI" sync --vdir "$tmp/$1/vdir" --file "$tmp/$1/urodziny.dat" > "$tmp/$1/sync.log" ||
    { cat "$tmp/$1/sync.log" >&2; fail "sync of $1"; }
  vdirsyncer_sync $1
}
# The runner in a side's folder with these keys; it ends when they are used up (250).
keys() {
  local status=0
  (cd "$tmp/$1" && "$RUNNER" --keys "$2" > /dev/null 2>&1) || status=$?
  [ $status -eq 250 ] || fail "the runner in $1 ended with $status"
}
# The number of the person of that line in a side's list.
number_of() {
  people "$tmp/$1/urodziny.dat" | grep -nxF -- "$2" | cut -d: -f1
}
downs() { for ((i = 1; i < $1; i++)); do printf ' down'; done; }
same_lists() {
  [ "$(people "$tmp/A/urodziny.dat" sorted)" = "$(people "$tmp/B/urodziny.dat" sorted)" ] ||
    fail "$1: A and B differ: $(people "$tmp/A/urodziny.dat" sorted) / $(people "$tmp/B/urodziny.dat" sorted)"
  [ "$(people "$tmp/A/urodziny.dat" sorted)" = "$2" ] ||
    fail "$1: the lists hold $(people "$tmp/A/urodziny.dat" sorted), not $2"
}

# A person added in A through the editor: every Polish letter, 29 February, no year.
add="down enter enter enter \"\\xA3ucja\" enter down enter \"\\xA1\\xC6\\xCA\\xA3\\xD1\\xD3\\xA6\\xAC\\xAF-\\xB1\\xE6\\xEA\\xB3\\xF1\\xF3\\xB6\\xBC\\xBF\" enter"
add+=" down down enter \"Lusia\" enter down down down enter bs \"29\" enter down down down down enter bs \"2\" enter"
add+=" down down down down down down enter"
keys A "$add"
round A
round B
lucja='Łucja|ĄĆĘŁŃÓŚŹŻ-ąćęłńóśźż|Lusia|29.2.0'
jan='Jan|Kowalski|Janek|15.3.1980'
same_lists "added in A" "$jan
$lucja"
grep -q "list: added Łucja" "$tmp/B/sync.log" || fail "B's report: $(cat "$tmp/B/sync.log")"

# An edit in B (Jan's day through the editor) reaches A.
keys B "down enter down enter$(downs "$(number_of B "$jan")") enter down down down enter bs bs \"16\" enter down down down down down down enter"
round B
round A
jan='Jan|Kowalski|Janek|16.3.1980'
same_lists "edited in B" "$jan
$lucja"

# A phone number added to Jan's card in A's folder stays when B changes his birthday.
card=$(grep -l "FN:Jan Kowalski" "$tmp/A/vdir"/*.vcf)
"$PY" - "$card" <<'PYEOF'
import sys
path = sys.argv[1]
text = open(path, newline='').read()
end = text.rindex('END:VCARD')
nl = '\r\n' if '\r\n' in text else '\n'
open(path, 'w', newline='').write(text[:end] + 'TEL;TYPE=cell:+48 600 100 200' + nl + text[end:])
PYEOF
round A
round B
set_person "$tmp/B/urodziny.dat" "$(number_of B "$jan")" Jan Kowalski Janek 17 3 1980
round B
round A
jan='Jan|Kowalski|Janek|17.3.1980'
same_lists "birthday changed in B" "$jan
$lucja"
for side in A B; do
  card=$(grep -l "FN:Jan Kowalski" "$tmp/$side/vdir"/*.vcf)
  grep -q "TEL;TYPE=cell:+48 600 100 200" "$card" || fail "$side's card lost its phone: $(cat "$card")"
  grep -q "BDAY:19800317" "$card" || fail "$side's card has not the new birthday: $(cat "$card")"
done

# A delete in A (Łucja, the second person) removes her from B, into B's kept-deleted file.
keys A "down enter down down enter$(downs "$(number_of A "$lucja")") enter"
round A
round B
same_lists "deleted in A" "$jan"
[ "$(people "$tmp/B/urodziny-usuniete.dat")" = "$lucja" ] ||
  fail "B's kept-deleted file holds $(people "$tmp/B/urodziny-usuniete.dat" 2>&1)"

# Jan edited on both sides before either syncs: both versions end on both sides.
set_person "$tmp/A/urodziny.dat" 1 Jan Kowalski Kuba 17 3 1980
set_person "$tmp/B/urodziny.dat" 1 Jan Kowalski Jasiek 17 3 1980
round A
round B
round A
same_lists "edited on both sides" "Jan|Kowalski|Jasiek|17.3.1980
Jan|Kowalski|Kuba|17.3.1980"
grep -q "^conflict: " "$tmp/B/sync.log" || grep -q "^conflict: " "$tmp/A/sync.log" ||
  fail "no conflict reported"
[ "$(cards "$tmp/A/vdir")" = "$(cards "$tmp/B/vdir")" ] || fail "the folders differ"

# Nothing is left to do: another round on each side changes nothing.
round A
round B
for side in A B; do
  grep -q "^list: 0 added, 0 changed, 0 deleted; folder: 0 added, 0 changed, 0 removed, 0 without birthday; 0 conflicts" \
    "$tmp/$side/sync.log" || fail "$side still had work: $(cat "$tmp/$side/sync.log")"
done
echo "sync end to end: ok"
