# sync killed (SIGKILL) at many points of a large change, each time followed by a full sync:
# both sides then hold exactly the people that the change calls for, nobody lost or doubled,
# and one more sync finds nothing to do. First a first sync (new people and new cards both
# ways), then a later one (deletes, edits and removals on both sides).
set -euo pipefail
CLI=$(realpath "$1")
source "$(dirname "$0")/sync_helpers.bash"

people_count=400
cards_count=400
max_kills=40

base=$tmp/base
mkdir -p "$base/vdir"
"$PY" - "$base" $people_count $cards_count <<'PYEOF'
import struct, sys
base, people, cards = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
out = b''
for i in range(people):
    for text in ('Imię%d' % i, 'Nazwisko%d' % i, ''):
        t = text.encode('iso-8859-2')
        out += bytes([len(t)]) + t + b'\0' * (255 - len(t))
    out += struct.pack('<HHH', i % 28 + 1, i % 12 + 1, 1900 + i % 100)
open(base + '/urodziny.dat', 'wb').write(out)
for i in range(cards):
    open('%s/vdir/c%d.vcf' % (base, i), 'w', newline='').write(
        'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c%d\r\nFN:Zofia Kartowska%d\r\nN:Kartowska%d;Zofia;;;\r\n'
        'TEL:+48 600 %06d\r\nBDAY:%04d-%02d-%02d\r\nEND:VCARD\r\n' % (i, i, i, i, 1950 + i % 50, i % 12 + 1, i % 28 + 1))
PYEOF

sync_in() { "$CLI" sync --vdir "$1/vdir" --file "$1/urodziny.dat"; }

# Every sync runs in $tmp/run: the state file is named after the folder's path.
run=$tmp/run

# A full sync in $run after an interrupted one ($1 says which): both sides are the model,
# no temporary file is left, and one more sync has nothing to do.
finished() {
  local what=$1 list_model=$2 card_model=$3
  sync_in "$run" > "$run.log" || fail "$what: the sync after it: $(cat "$run.log")"
  [ "$(people "$run/urodziny.dat" sorted)" = "$list_model" ] ||
    fail "$what: the list is not the model: $(diff <(people "$run/urodziny.dat" sorted) <(echo "$list_model") | head)"
  [ "$(cards "$run/vdir")" = "$card_model" ] ||
    fail "$what: the cards are not the model: $(diff <(cards "$run/vdir") <(echo "$card_model") | head)"
  ! ls -A "$run/vdir" | grep -q '^\.' || fail "$what: temporary files are left: $(ls -A "$run/vdir")"
  sync_in "$run" > "$run.log"
  grep -q "^list: 0 added, 0 changed, 0 deleted; folder: 0 added, 0 changed, 0 removed, 0 without" "$run.log" ||
    fail "$what: a third sync still had work: $(tail -3 "$run.log")"
}
# Runs the change from a copy of $1 whole (leaving the result in $tmp/whole), then
# again and again from a fresh copy, killed at growing delays and each time finished by a
# full sync, until a sync ends before its kill; then once under a full disk. Each time both
# sides must end as $2 (the list) and $3 (the cards). A sync that ends before its kill
# while fewer than 5 have been killed says only that this run went faster than the timed
# one, or that the kill came late on a busy machine: the delays start again from the
# shortest.
interrupt_each() {
  local from=$1 list_model=$2 card_model=$3
  local took_us=-1 began spent once
  for once in 1 2; do  # the faster of two: the first may wait for the disk longer
    rm -rf "$run" && cp -a "$from" "$run"
    began=$(date +%s%N)
    sync_in "$run" > /dev/null
    spent=$(( ($(date +%s%N) - began) / 1000 ))
    ((took_us < 0 || spent < took_us)) && took_us=$spent
  done
  rm -rf "$tmp/whole" && mv "$run" "$tmp/whole"
  # About 16 kills over the time the whole sync takes: delays of k (k + 1) / 2 steps.
  local step_us=$(( took_us / 136 > 100 ? took_us / 136 : 100 ))
  local killed=0 ended=0 status runs k=0
  for ((runs = 0; runs < max_kills; runs++, k++)); do
    local delay=$((k * (k + 1) / 2 * step_us))
    rm -rf "$run" && cp -a "$from" "$run"
    # The leak check is the full syncs' (finished): a kill that lands while the sanitizers
    # check a sync's leaks at its exit leaves a report of that check cut short, not of a leak.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
      "$CLI" sync --vdir "$run/vdir" --file "$run/urodziny.dat" > /dev/null 2>&1 &
    local pid=$!
    sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
    kill -KILL $pid 2>/dev/null || true
    status=0
    wait $pid 2>/dev/null || status=$?
    finished "killed at ${delay} us" "$list_model" "$card_model"
    if [ $status -eq 137 ]; then
      killed=$((killed + 1))
    else
      ended=$((ended + 1))
      [ $killed -ge 5 ] && break  # the delays have passed the whole sync
      k=-1
    fi
  done
  # Enough kills must have hit the sync while it worked, or this tested little.
  [ $killed -ge 5 ] || fail "only $killed syncs were killed before they ended, in $runs runs"
  echo "$killed syncs killed, $ended ended before the kill"

  # A full disk, as a file-size limit of 1 KiB: the cards get written, the list cannot be;
  # the sync says so (74), and the next one finishes the work.
  rm -rf "$run" && cp -a "$from" "$run"
  local limited=0
  (ulimit -f 1 && exec "$CLI" sync --vdir "$run/vdir" --file "$run/urodziny.dat") > "$run.log" 2>&1 || limited=$?
  [ $limited -eq 74 ] || fail "under a file-size limit the sync ended with $limited: $(tail -3 "$run.log")"
  finished "a full disk" "$list_model" "$card_model"
}

# The model of the first sync: every person on both sides.
model1=$("$PY" - $people_count $cards_count <<'PYEOF'
import sys
people, cards = int(sys.argv[1]), int(sys.argv[2])
lines = ['Imię%d|Nazwisko%d||%d.%d.%d' % (i, i, i % 28 + 1, i % 12 + 1, 1900 + i % 100) for i in range(people)]
lines += ['Zofia|Kartowska%d||%d.%d.%d' % (i, i % 28 + 1, i % 12 + 1, 1950 + i % 50) for i in range(cards)]
print('\n'.join(sorted(lines)))
PYEOF
)
interrupt_each "$base" "$model1" "$model1"

# The later change, made on the synced sides: in the list every third Imię deleted and
# every seventh one's day changed, and some Zofias deleted (their cards have a phone, so
# they only lose the birthday); in the folder every fourth Zofia's card removed and every
# fifth one's year changed. No person is changed on both sides.
synced=$tmp/whole
"$PY" - "$synced" $people_count $cards_count <<'PYEOF'
import os, re, struct, sys
base, people, cards = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(base + '/urodziny.dat', 'rb').read()
out = b''
for at in range(0, len(data), 774):
    r = bytearray(data[at:at + 774])
    first = r[1:1 + r[0]].decode('iso-8859-2')
    last = r[257:257 + r[256]].decode('iso-8859-2')
    if first.startswith('Imię'):
        i = int(first[4:])
        if i % 3 == 0: continue
        if i % 7 == 1: r[768:770] = struct.pack('<H', 28)
    else:
        i = int(last[9:])
        if i % 6 == 2 and i % 5 != 1 and i % 4 != 0: continue
    out += bytes(r)
open(base + '/urodziny.dat', 'wb').write(out)
for i in range(cards):
    path = '%s/vdir/c%d.vcf' % (base, i)
    if i % 4 == 0:
        os.remove(path)
    elif i % 5 == 1:
        text = open(path, newline='').read()
        open(path, 'w', newline='').write(re.sub(r'BDAY:\d{4}', 'BDAY:2001', text))
PYEOF
# The model of the later change on one side (list or cards): a deleted Zofia's card stays
# without a birthday.
model2() {
  "$PY" - $people_count $cards_count "$1" <<'PYEOF'
import sys
people, cards, side = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
lines = ['Imię%d|Nazwisko%d||%d.%d.%d' % (i, i, 28 if i % 7 == 1 else i % 28 + 1, i % 12 + 1, 1900 + i % 100)
         for i in range(people) if i % 3 != 0]
for i in range(cards):
    if i % 4 == 0: continue
    if i % 6 == 2 and i % 5 != 1:
        if side == 'cards': lines.append('Zofia|Kartowska%d||-' % i)
        continue
    lines.append('Zofia|Kartowska%d||%d.%d.%d' % (i, i % 28 + 1, i % 12 + 1, 2001 if i % 5 == 1 else 1950 + i % 50))
print('\n'.join(sorted(lines)))
PYEOF
}
rm -rf "$tmp/later" && mv "$synced" "$tmp/later"
interrupt_each "$tmp/later" "$(model2 list)" "$(model2 cards)"
echo "sync interrupted: ok"
