# sync-conflict under a real vdirsyncer and Radicale: a card edited on the server (by a
# phone) and in the folder (by the list's sync) between two of vdirsyncer's runs. With the
# command failing, vdirsyncer changes neither side; with it working, both versions end on
# the server, in both folders and, after the next sync, in the list as two people.
set -euo pipefail
CLI=$(realpath "$1")
source "$(dirname "$0")/sync_helpers.bash"

start_radicale
configure_vdirsyncer A ours
configure_vdirsyncer P  # the phone: its own folder, straight to the server
make_list "$tmp/A/urodziny.dat" Jan Kowalski Janek 15 3 1980 Ewa Lis "" 3 4 1970
sync_a() {
  "$CLI" sync --vdir "$tmp/A/vdir" --file "$tmp/A/urodziny.dat" > "$tmp/A/sync.log" 2>&1 ||
    { cat "$tmp/A/sync.log" >&2; fail "sync of A"; }
}
vdirsyncer_sync A
sync_a
vdirsyncer_sync A
vdirsyncer_sync P
start='Ewa|Lis||3.4.1970
Jan|Kowalski|Janek|15.3.1980'
[ "$(cards "$tmp/P/vdir")" = "$start" ] || fail "the phone does not hold the list: $(cards "$tmp/P/vdir")"

# The phone gives Jan another nickname and a phone number; the server has it.
"$PY" - "$(grep -l "FN:Jan Kowalski" "$tmp/P/vdir"/*.vcf)" <<'PYEOF'
import sys
path = sys.argv[1]
text = open(path, newline='').read()
nl = '\r\n' if '\r\n' in text else '\n'
text = text.replace('NICKNAME:Janek', 'NICKNAME:Kuba')
end = text.rindex('END:VCARD')
open(path, 'w', newline='').write(text[:end] + 'TEL;TYPE=cell:+48 600 100 200' + nl + text[end:])
PYEOF
vdirsyncer_sync P
# Meanwhile the list moves Jan's birthday, and its sync writes his card in A's folder.
set_person "$tmp/A/urodziny.dat" 1 Jan Kowalski Janek 16 3 1980
sync_a
grep -q "^folder: changed " "$tmp/A/sync.log" || fail "the sync did not change Jan's card: $(cat "$tmp/A/sync.log")"

# The command failing (its folder is missing): vdirsyncer stops, and neither side changes.
sed "s|\"--vdir\", \"$tmp/A/vdir\"|\"--vdir\", \"$tmp/nowhere\"|" "$tmp/A/vdirsyncer.conf" > "$tmp/A/broken.conf"
grep -q nowhere "$tmp/A/broken.conf" || fail "the broken configuration names no missing folder"
folder_before=$(digest "$tmp/A/vdir")
server_before=$(server_cards)
status=0
vdirsyncer -c "$tmp/A/broken.conf" sync > "$tmp/A/broken.log" 2>&1 || status=$?
[ $status -ne 0 ] || fail "vdirsyncer went on past a failed conflict command: $(cat "$tmp/A/broken.log")"
grep -q "solberiantus: $tmp/nowhere: cannot keep the other version there" "$tmp/A/broken.log" ||
  fail "no message from the command: $(cat "$tmp/A/broken.log")"
[ "$(digest "$tmp/A/vdir")" = "$folder_before" ] || fail "the folder changed under a failed command: $(ls "$tmp/A/vdir")"
[ "$(server_cards)" = "$server_before" ] || fail "the server changed under a failed command: $(server_cards)"
[ "$server_before" = 'Ewa|Lis||3.4.1970
Jan|Kowalski|Kuba|15.3.1980' ] || fail "the server does not hold the phone's edit: $server_before"

# The command working: the folder's version goes to the server, the phone's into the folder
# as a card of its own, which the next run uploads.
vdirsyncer_sync A
grep -q "folder: added .*\.vcf for the other version of .* (Jan \"Kuba\" Kowalski)" "$tmp/A/vdirsyncer.log" ||
  fail "the command did not report the copy: $(cat "$tmp/A/vdirsyncer.log")"
vdirsyncer_sync A
sync_a
vdirsyncer_sync A
vdirsyncer_sync P
both='Ewa|Lis||3.4.1970
Jan|Kowalski|Janek|16.3.1980
Jan|Kowalski|Kuba|15.3.1980'
[ "$(people "$tmp/A/urodziny.dat" sorted)" = "$both" ] || fail "the list holds $(people "$tmp/A/urodziny.dat" sorted)"
for where in "$tmp/A/vdir" "$tmp/P/vdir" "$tmp/radicale/collection-root/test/book"; do
  [ "$(cards "$where")" = "$both" ] || fail "$where holds $(cards "$where")"
  kuba=$(grep -l "NICKNAME:Kuba" "$where"/*.vcf)
  grep -q "TEL;TYPE=cell:+48 600 100 200" "$kuba" || fail "$where: the phone's card lost its number: $(cat "$kuba")"
done

# All settled: another round changes nothing anywhere.
server_settled=$(digest "$tmp/radicale/collection-root/test/book")
vdirsyncer_sync A
sync_a
vdirsyncer_sync A
grep -q "^list: 0 added, 0 changed, 0 deleted; folder: 0 added, 0 changed, 0 removed, 0 without birthday; 0 conflicts" \
  "$tmp/A/sync.log" || fail "the sync still had work: $(cat "$tmp/A/sync.log")"
[ "$(server_cards)" = "$both" ] || fail "the server changed: $(server_cards)"
echo "sync conflict with peers: ok"
