# sync's guards, against a real Radicale and vdirsyncer: a side that suddenly holds nothing,
# another address book's folder, an older list put back, a mass deletion, a card that cannot
# be read, a card rewritten by another program while the sync works, a listing that fails
# part way. Each case starts from the same synced world (list A with its folder, a phone's
# folder P, the server); a refusal ends with 3, changes neither side and says what it found;
# afterwards every side holds the same people, and whoever is gone has a delete to explain it.
set -euo pipefail
CLI=$(realpath "$1")
source "$(dirname "$0")/sync_helpers.bash"

list=$tmp/A/urodziny.dat
vdir=$tmp/A/vdir
start_radicale
configure_vdirsyncer A ours
configure_vdirsyncer P

# sync A with these options: status and report (both streams) in $tmp/A/sync.log.
sync_a() {
  status=0
  "$CLI" sync --vdir "$vdir" --file "$list" "$@" > "$tmp/A/sync.log" 2>&1 || status=$?
}
# A timer's round on A, then the phone catches up.
round() {
  vdirsyncer_sync A
  sync_a "$@"
  [ $status -eq 0 ] || fail "a round's sync ended with $status: $(cat "$tmp/A/sync.log")"
  vdirsyncer_sync A
  vdirsyncer_sync P
}
# The list's side whole: the list, its kept-deleted file, the sync's state.
list_side() { digest "$list" "$tmp/A/urodziny-usuniete.dat" "$tmp/A"/urodziny.dat.sync-*; }
before() {
  list_before=$(list_side)
  folder_before=$(digest "$vdir")
}
# The last sync refused (3) with a message matching PATTERN, and changed nothing.
refused() {
  local what=$1 pattern=$2
  [ $status -eq 3 ] || fail "$what: the sync ended with $status, not 3: $(cat "$tmp/A/sync.log")"
  [ "$(list_side)" = "$list_before" ] || fail "$what: the list's side changed"
  [ "$(digest "$vdir")" = "$folder_before" ] || fail "$what: the folder changed: $(ls -A "$vdir" 2>&1)"
  grep -q -- "$pattern" "$tmp/A/sync.log" || fail "$what: the message is not the one expected: $(cat "$tmp/A/sync.log")"
}
# Every side holds exactly these people (sorted lines), and the kept-deleted file these.
everywhere() {
  local what=$1 want=$2 deleted=${3:-}
  [ "$(people "$list" sorted)" = "$want" ] || fail "$what: the list holds $(people "$list" sorted)"
  [ "$(cards_with_birthday "$vdir")" = "$want" ] || fail "$what: A's folder holds $(cards "$vdir")"
  [ "$(cards_with_birthday "$tmp/P/vdir")" = "$want" ] || fail "$what: the phone holds $(cards "$tmp/P/vdir")"
  [ "$(cards_with_birthday "$tmp/radicale/collection-root/test/book")" = "$want" ] ||
    fail "$what: the server holds $(server_cards)"
  [ "$(people "$tmp/A/urodziny-usuniete.dat" sorted 2>/dev/null)" = "$deleted" ] ||
    fail "$what: the kept-deleted file holds $(people "$tmp/A/urodziny-usuniete.dat" sorted 2>&1)"
}
# Nothing left to do: a sync's totals are all 0.
quiet() {
  sync_a
  [ $status -eq 0 ] || fail "$1: a sync after it ended with $status: $(cat "$tmp/A/sync.log")"
  grep -q "^list: 0 added, 0 changed, 0 deleted; folder: 0 added, 0 changed, 0 removed, 0 without birthday; 0 conflicts" \
    "$tmp/A/sync.log" || fail "$1: a sync after it still had work: $(cat "$tmp/A/sync.log")"
}
card_of() { grep -l "^FN:$1" "$2"/*.vcf; }
sorted_lines() { "$PY" -c 'import sys; print("\n".join(sorted(sys.stdin.read().splitlines())))'; }

# The synced world: ten people, and three syncs with an edit before each of the last two,
# so that the list as it was two syncs ago can be put back.
make_list "$list" Anna Nowak "" 1 1 1961 Bartosz Zieliński Bartek 2 2 1962 Celina Wójcik "" 3 3 1963 \
  Damian Kamiński "" 4 4 1964 Edyta Lewandowska Edzia 5 5 1965 Filip Dąbrowski "" 6 6 1966 \
  Grażyna Szymańska "" 7 7 1967 Henryk Woźniak Heniek 8 8 1968 Irena Kozłowska "" 9 9 1969 \
  Jerzy Jankowski "" 10 10 1970
round
cp "$list" "$tmp/older.dat"
set_person "$list" 2 Bartosz Zieliński Bartek 12 2 1962
round
set_person "$list" 3 Celina Wójcik Cela 3 3 1963
round
base=$(people "$list" sorted)
[ "$(echo "$base" | wc -l)" -eq 10 ] || fail "the synced world holds $base"
everywhere "the synced world" "$base"
save_world base A P
without() { echo "$base" | grep -v -e "$1"; }

# The folder gone (unmounted, renamed): refused; it is not made anew.
mv "$vdir" "$tmp/A/vdir.away"
before
sync_a
refused "the folder gone" "$vdir is gone, and the last sync paired 10 people"
mv "$tmp/A/vdir.away" "$vdir"
quiet "the folder back"

# The folder emptied the way it happens: the address book emptied on the server (vdirsyncer
# asks for --force-delete first), and vdirsyncer bringing that home. Refused; --merge then
# makes every card anew.
restore_world base
rm "$tmp/P/vdir"/*.vcf
vdirsyncer_sync P --force-delete
vdirsyncer_sync A --force-delete
[ -z "$(ls "$vdir")" ] || fail "vdirsyncer did not empty A's folder"
before
sync_a
refused "the folder emptied" "$vdir holds none of the 10 cards that the last sync paired"
round --merge
round
everywhere "the folder emptied, then merged" "$base"

# The folder replaced by another address book's folder: refused; the right one put back
# finds nothing to do.
restore_world base
add_address_book other
configure_vdirsyncer O "" "${radicale_url%book/}other/"
for i in 1 2 3; do
  printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:other-%d\r\nFN:Obcy Klient%d\r\nN:Klient%d;Obcy;;;\r\nTEL:+48 22 000 00 0%d\r\nBDAY:1990-01-0%d\r\nEND:VCARD\r\n' \
    $i $i $i $i $i > "$tmp/O/vdir/other-$i.vcf"
done
vdirsyncer_sync O
mv "$vdir" "$tmp/A/vdir.ours"
cp -a "$tmp/O/vdir" "$vdir"
before
sync_a
refused "another address book's folder" "$vdir holds none of the 10 cards that the last sync paired"
[ "$(server_cards other | wc -l)" -eq 3 ] || fail "the other address book changed: $(server_cards other)"
rm -rf "$vdir" && mv "$tmp/A/vdir.ours" "$vdir"
quiet "the right folder back"

# The folder unreadable (its permissions): refused, as a user who cannot read it.
restore_world base
chmod o+x "$tmp"
give_to_nobody "$tmp/A"
chown 0:0 "$vdir" 2>/dev/null || true
chmod 000 "$vdir"
before
status=0
as_nobody "$CLI" sync --vdir "$vdir" --file "$list" > "$tmp/A/sync.log" 2>&1 || status=$?
refused "the folder unreadable" "$vdir: cannot read the folder (Permission denied).*check its permissions"
chmod 755 "$vdir"
chown -R 0:0 "$tmp/A" 2>/dev/null || true
quiet "the folder readable again"

# The list emptied: refused, the folder untouched.
restore_world base
: > "$list"
before
sync_a
refused "the list emptied" "$list holds none of the 10 people that the last sync paired"
cp "$tmp/world-base/A/urodziny.dat" "$list"
quiet "the list back"

# The list as it was two syncs ago put back over it: refused.
restore_world base
cp "$tmp/older.dat" "$list"
before
sync_a
refused "an older list" "$list looks like an older copy put back"
cp "$tmp/world-base/A/urodziny.dat" "$list"
quiet "the current list back"

# Mass deletions: more than half of the paired people and more than 5 is refused, on either
# side, until --allow-deletes; 5 of 10, or 5 of 8 (more than half, but only 5), goes through.
phone_removes() {  # the phone removes the cards of these first names; vdirsyncer brings it home
  local name
  for name in "$@"; do rm "$(grep -l "^N:[^;]*;$name;" "$tmp/P/vdir"/*.vcf)"; done
  vdirsyncer_sync P
  vdirsyncer_sync A
}
gone() {  # the base's people of these first names, as the kept-deleted file lists them
  local name pattern=()
  for name in "$@"; do pattern+=(-e "^$name|"); done
  echo "$base" | grep "${pattern[@]}"
}
left() {
  local name pattern=()
  for name in "$@"; do pattern+=(-e "^$name|"); done
  echo "$base" | grep -v "${pattern[@]}"
}
six=(Anna Bartosz Celina Damian Edyta Filip)
restore_world base
phone_removes "${six[@]}"
before
sync_a
refused "6 of 10 cards removed" "the sync would delete 6 of the 10 paired people from the list"
round --allow-deletes
everywhere "6 of 10 cards removed, allowed" "$(left "${six[@]}")" "$(gone "${six[@]}")"

restore_world base
phone_removes Anna Bartosz Celina Damian Edyta
round
everywhere "5 of 10 cards removed" "$(left Anna Bartosz Celina Damian Edyta)" "$(gone Anna Bartosz Celina Damian Edyta)"

restore_world base
phone_removes Irena Jerzy
round
phone_removes Anna Bartosz Celina Damian Edyta
round
everywhere "5 of 8 cards removed" "$(left Anna Bartosz Celina Damian Edyta Irena Jerzy)" \
  "$(gone Anna Bartosz Celina Damian Edyta Irena Jerzy)"

restore_world base
window_delete "$list" 1 2 3 4 5 6
before
sync_a
refused "6 of 10 people deleted in the window" "the sync would take 6 of the 10 paired cards"
round --allow-deletes
everywhere "6 of 10 people deleted in the window, allowed" "$(left "${six[@]}")" "$(gone "${six[@]}")"

# One paired card unreadable, then larger than 16 MiB: its person stays, and when the card
# is back nobody is doubled.
restore_world base
chmod o+x "$tmp"
give_to_nobody "$tmp/A"
damian=$(card_of "Damian Kamiński" "$vdir")
chown 0:0 "$damian" 2>/dev/null || true
chmod 000 "$damian"
status=0
as_nobody "$CLI" sync --vdir "$vdir" --file "$list" > "$tmp/A/sync.log" 2>&1 || status=$?
[ $status -eq 0 ] || fail "an unreadable card: the sync ended with $status: $(cat "$tmp/A/sync.log")"
[ "$(people "$list" sorted)" = "$base" ] || fail "an unreadable card: the list holds $(people "$list" sorted)"
chmod 644 "$damian"
chown -R 0:0 "$tmp/A" 2>/dev/null || true
round
everywhere "an unreadable card readable again" "$base"

restore_world base
edyta=$(card_of "Edyta Lewandowska" "$vdir")
cp "$edyta" "$tmp/edyta.vcf"
"$PY" - "$edyta" <<'PYEOF'
import sys
path = sys.argv[1]
text = open(path, newline='').read()
end = text.rindex('END:VCARD')
open(path, 'w', newline='').write(text[:end] + 'NOTE:' + 'x' * (17 << 20) + '\r\n' + text[end:])
PYEOF
sync_a
[ $status -eq 0 ] || fail "a card of 17 MiB: the sync ended with $status: $(cat "$tmp/A/sync.log")"
[ "$(people "$list" sorted)" = "$base" ] || fail "a card of 17 MiB: the list holds $(people "$list" sorted)"
cp "$tmp/edyta.vcf" "$edyta"
round
everywhere "a card of 17 MiB back to its size" "$base"

# A card rewritten by another program (the phone's edit, brought by vdirsyncer) between the
# sync's read and its rename over the card: that edit stays, the sync says so and leaves the
# card for the next sync, which keeps both versions.
build_fault_shim "$CLI"
restore_world base
set_person "$list" 6 Filip Dąbrowski Filek 6 6 1966
filip=$(card_of "Filip Dąbrowski" "$vdir")
"$PY" - "$filip" "$tmp/filip-phone.vcf" <<'PYEOF'
import sys
text = open(sys.argv[1], newline='').read()
nl = '\r\n' if '\r\n' in text else '\n'
text = text.replace('1966-06-06', '1966-06-16').replace('19660606', '19660616')
end = text.rindex('END:VCARD')
open(sys.argv[2], 'w', newline='').write(text[:end] + 'TEL;TYPE=cell:+48 600 600 600' + nl + text[end:])
PYEOF
grep -q '0616' "$tmp/filip-phone.vcf" || fail "the phone's edit of Filip did not take: $(cat "$tmp/filip-phone.vcf")"
status=0
LD_PRELOAD=$faults_preload SYNC_FAULTS_REWRITE=$tmp/filip-phone.vcf SYNC_FAULTS_REWRITE_MARK=$tmp/rewritten \
  "$CLI" sync --vdir "$vdir" --file "$list" > "$tmp/A/sync.log" 2>&1 || status=$?
[ -s "$tmp/rewritten" ] && grep -q "$(basename "$filip")" "$tmp/rewritten" ||
  fail "the other program never wrote Filip's card (the sync renamed no card over it): $(cat "$tmp/A/sync.log")"
[ $status -eq 0 ] || fail "a card rewritten meanwhile: the sync ended with $status: $(cat "$tmp/A/sync.log")"
cmp -s "$filip" "$tmp/filip-phone.vcf" || fail "a card rewritten meanwhile: the other program's edit is lost: $(cat "$filip")"
grep -qi "next sync" "$tmp/A/sync.log" || fail "a card rewritten meanwhile: the report does not say so: $(cat "$tmp/A/sync.log")"
round
round
both_filips="$(without '^Filip|')
Filip|Dąbrowski|Filek|6.6.1966
Filip|Dąbrowski||16.6.1966"
everywhere "a card rewritten meanwhile, settled" "$(echo "$both_filips" | sorted_lines)"
grep -q "TEL;TYPE=cell:+48 600 600 600" "$(grep -l "19660616\|1966-06-16" "$vdir"/*.vcf)" ||
  fail "a card rewritten meanwhile: the phone's number is lost"

# A listing of the folder that fails part way (EIO): refused, since the cards it did not
# reach are not known to be gone.
restore_world base
before
status=0
LD_PRELOAD=$faults_preload SYNC_FAULTS_EIO_DIR=$vdir SYNC_FAULTS_EIO_AFTER=5 \
  "$CLI" sync --vdir "$vdir" --file "$list" > "$tmp/A/sync.log" 2>&1 || status=$?
refused "a listing cut short" "$vdir: listing the folder failed part way (Input/output error)"
quiet "a listing that works again"
everywhere "after a listing cut short" "$base"
echo "sync guards: ok"
