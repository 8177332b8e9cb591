#!/bin/bash
# export read by real clients: khal imports the calendar and lists each birthday on the
# right days, khard reads the vCards from an address-book folder, and Python's vobject,
# icalendar and csv parse every export. Usage: bash export_clients.sh CLI RUNNER SOURCE BUILD
set -euo pipefail
CLI=$1
source "$(dirname "$0")/khal_config.bash"
PYTHON=/usr/bin/python3  # Debian's, with Debian's python3-vobject and python3-icalendar

T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
export HOME=$T/home XDG_CONFIG_HOME=$T/config XDG_DATA_HOME=$T/data XDG_CACHE_HOME=$T/cache
export LC_ALL=C.UTF-8 TZ=UTC
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$T/calendar" "$T/namedays" "$T/book"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A list written byte by byte: three 256-byte slots (length, ISO-8859-2 characters, zeros),
# then day, month and year as little-endian 16-bit numbers.
write_list() {  # FILE then "first|last|nickname|day|month|year" rows (texts as Python bytes)
  "$PYTHON" - "$@" <<'EOF'
import ast, struct, sys
out = b""
for row in sys.argv[2:]:
    first, last, nick, day, month, year = row.split("|")
    for text in (first, last, nick):
        raw = ast.literal_eval("b'" + text + "'")
        out += bytes([len(raw)]) + raw + bytes(255 - len(raw))
    out += struct.pack("<HHH", int(day), int(month), int(year))
open(sys.argv[1], "wb").write(out)
EOF
}

write_list "$T/calendar.dat" \
  'Jan|Kowalski|Janek|15|1|1980' \
  '\xa3ucja|Wi\xb6niewska-\xaf\xf3\xb3\xe6||29|2|1996' \
  'Ola|Nowak||29|2|0' \
  'Ewa|Lis||29|2|1999' \
  'Piotr|Zych||3|5|0' \
  'Ala|Mak||7|7|2999' \
  'Maria, Anna|O\x27Neil;Smith||12|10|1970' \
  'Bad|Date||31|4|1990'

# ---- khal: import, then every event of whole years

khal_config "$T/khal.conf" urodziny "$T/calendar" imieniny "$T/namedays"

"$CLI" export --format ics --file "$T/calendar.dat" -o "$T/urodziny.ics" 2>"$T/errors"
grep -q "1 of 8 records have impossible dates" "$T/errors" || fail "no count of left-out records"
khal -c "$T/khal.conf" import --batch -a urodziny "$T/urodziny.ics"

year_events() {  # YEAR: "date title" for every event of the year, sorted
  khal -c "$T/khal.conf" list --day-format "" --format "{start-date} {title}" "$1-01-01" 365d |
    { grep -v '^$' || true; } | sort
}

# What each year must show, written out by hand.
expect_year() {  # YEAR, then the expected lines
  local year=$1
  shift
  local got expected
  got=$(year_events "$year")
  expected=$(printf '%s\n' "$@" | grep -v '^$' | sort)
  [ "$got" = "$expected" ] || fail "khal, $year: got
$got
expected
$expected"
}

LUCJA='Urodziny Łucja Wiśniewska-Żółć'
MARIA="Urodziny Maria, Anna O'Neil;Smith"
expect_year 1979 "1979-10-12 $MARIA"
expect_year 1998 \
  '1998-01-15 Urodziny Jan "Janek" Kowalski' \
  "1998-02-28 $LUCJA" \
  "1998-10-12 $MARIA"
expect_year 2001 \
  '2001-01-15 Urodziny Jan "Janek" Kowalski' \
  "2001-02-28 $LUCJA" \
  '2001-02-28 Urodziny Ola Nowak' \
  '2001-02-28 Urodziny Ewa Lis' \
  '2001-05-03 Urodziny Piotr Zych' \
  '2001-07-07 Urodziny Ala Mak' \
  "2001-10-12 $MARIA"
expect_year 2027 \
  '2027-01-15 Urodziny Jan "Janek" Kowalski' \
  "2027-02-28 $LUCJA" \
  '2027-02-28 Urodziny Ola Nowak' \
  '2027-02-28 Urodziny Ewa Lis' \
  '2027-05-03 Urodziny Piotr Zych' \
  '2027-07-07 Urodziny Ala Mak' \
  "2027-10-12 $MARIA"
expect_year 2028 \
  '2028-01-15 Urodziny Jan "Janek" Kowalski' \
  "2028-02-29 $LUCJA" \
  '2028-02-29 Urodziny Ola Nowak' \
  '2028-02-29 Urodziny Ewa Lis' \
  '2028-05-03 Urodziny Piotr Zych' \
  '2028-07-07 Urodziny Ala Mak' \
  "2028-10-12 $MARIA"
# Every year, as far on as khal expands yearly events (to the end of 2037).
expect_year 2037 \
  '2037-01-15 Urodziny Jan "Janek" Kowalski' \
  "2037-02-28 $LUCJA" \
  '2037-02-28 Urodziny Ola Nowak' \
  '2037-02-28 Urodziny Ewa Lis' \
  '2037-05-03 Urodziny Piotr Zych' \
  '2037-07-07 Urodziny Ala Mak' \
  "2037-10-12 $MARIA"

# Importing the same export again replaces the events (same UIDs) instead of doubling them.
khal -c "$T/khal.conf" import --batch -a urodziny "$T/urodziny.ics"
[ "$(year_events 2027 | wc -l)" = 7 ] || fail "khal: a second import doubled the events"

# A birthday corrected in the list (written in place, as the window's editor writes it), and
# the same file exported again: the person keeps the UID, so the import moves the event.
"$PYTHON" - "$T/calendar.dat" <<'EOF'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
data[768:770] = struct.pack("<H", 16)  # Jan Kowalski, the first person: 15 January to 16 January
open(path, "wb").write(bytes(data))
EOF
"$CLI" export --format ics --file "$T/calendar.dat" -o "$T/urodziny.ics" 2>/dev/null
khal -c "$T/khal.conf" import --batch -a urodziny "$T/urodziny.ics"
jan=$(year_events 2027 | grep Kowalski || true)
[ "$jan" = '2027-01-16 Urodziny Jan "Janek" Kowalski' ] || fail "khal: after the correction Jan is: $jan"
[ "$(year_events 2027 | wc -l)" = 7 ] || fail "khal: the corrected birthday doubled the event"
"$PYTHON" -c 'import struct, sys; p = sys.argv[1]; d = bytearray(open(p, "rb").read()); d[768:770] = struct.pack("<H", 15); open(p, "wb").write(bytes(d))' "$T/calendar.dat"

# Name days as events of their own, read by khal: Jan's main name day is 24 June.
"$CLI" export --format ics --name-days main --file "$T/calendar.dat" -o "$T/imieniny.ics" 2>/dev/null
khal -c "$T/khal.conf" import --batch -a imieniny "$T/imieniny.ics"
jan=$(khal -c "$T/khal.conf" list -a imieniny --day-format "" --format "{start-date} {title}" 2027-06-24 1d |
  { grep Imieniny || true; })
[ "$jan" = '2027-06-24 Imieniny Jan "Janek" Kowalski' ] || fail "khal: Jan's name day is: $jan"

# ---- khard: one card a file in an address-book folder

# khard reads a date without a year as 1900, which has no 29 February: this list leaves
# that out. 29 February 1999, which khard would drop without a word, the export itself
# leaves out and counts.
write_list "$T/book.dat" \
  'Jan|Kowalski|Janek|15|1|1980' \
  '\xa3ucja|Wi\xb6niewska-\xaf\xf3\xb3\xe6||29|2|1996' \
  'Ewa|Lis||29|2|1999' \
  'Piotr|Zych||3|5|0' \
  'Maria, Anna|O\x27Neil;Smith|M\\a|12|10|1970'

cat > "$T/khard.conf" <<EOF
[addressbooks]
[[kontakty]]
path = $T/book
EOF

split_cards() {  # the cards on standard input into one file each in the folder $1
  "$PYTHON" -c '
import sys
cards = sys.stdin.buffer.read().split(b"BEGIN:VCARD\r\n")[1:]
for number, card in enumerate(cards):
    open("%s/%d.vcf" % (sys.argv[1], number), "wb").write(b"BEGIN:VCARD\r\n" + card)
' "$1"
}

expect_birthdays() {  # VERSION, then the expected "YYYY.MM.DD<TAB>name" lines
  local version=$1
  shift
  rm -f "$T/book/"*.vcf
  "$CLI" export --format vcf --vcard-version "$version" --file "$T/book.dat" 2>"$T/errors" |
    split_cards "$T/book"
  grep -qF "1 of 5 records have impossible dates and were left out (1 on 29 February of a common year)" \
    "$T/errors" || fail "khard, vCard $version: no count of the left-out 29 February: $(cat "$T/errors")"
  local got expected
  got=$(khard -c "$T/khard.conf" birthdays --parsable | sort)
  expected=$(printf '%s\n' "$@" | sort)
  [ "$got" = "$expected" ] || fail "khard, vCard $version: got
$got
expected
$expected"
}

TAB=$'\t'
expect_birthdays 4.0 \
  "1980.01.15${TAB}Jan Kowalski" \
  "1996.02.29${TAB}Łucja Wiśniewska-Żółć" \
  "1900.05.03${TAB}Piotr Zych" \
  "1970.10.12${TAB}Maria, Anna O'Neil;Smith"
expect_birthdays 3.0 \
  "1980.01.15${TAB}Jan Kowalski" \
  "1996.02.29${TAB}Łucja Wiśniewska-Żółć" \
  "1604.05.03${TAB}Piotr Zych" \
  "1970.10.12${TAB}Maria, Anna O'Neil;Smith"
khard -c "$T/khard.conf" show --format yaml "Maria" >"$T/maria.yaml" 2>&1 || fail "khard show"
grep -qx 'Nickname: M\\a' "$T/maria.yaml" || fail "khard: the nickname's backslash did not come back: $(cat "$T/maria.yaml")"

# ---- Python's parsers: every export, field by field

for made in "vcf -o $T/all4.vcf" "vcf --vcard-version 3.0 -o $T/all3.vcf" "csv -o $T/all.csv"; do
  # shellcheck disable=SC2086  # the options, split at their blanks
  "$CLI" export --format $made --file "$T/calendar.dat" 2>"$T/errors"
  grep -qF "2 of 8 records have impossible dates and were left out (1 on 29 February of a common year)" \
    "$T/errors" || fail "export --format $made: no count of the left-out records: $(cat "$T/errors")"
done
"$PYTHON" - "$T" <<'EOF' || fail "python parsers"
import csv, datetime, sys
import icalendar, vobject

folder = sys.argv[1]
people = [  # first, last, nickname, birthday in the vCard 4.0, 3.0 and CSV forms
    ("Jan", "Kowalski", "Janek", "19800115", "19800115", "1980-01-15"),
    ("Łucja", "Wiśniewska-Żółć", "", "19960229", "19960229", "1996-02-29"),
    ("Ola", "Nowak", "", "--0229", "1604-02-29", "--02-29"),
    ("Ewa", "Lis", "", "19990229", "19990229", "1999-02-29"),
    ("Piotr", "Zych", "", "--0503", "1604-05-03", "--05-03"),
    ("Ala", "Mak", "", "29990707", "29990707", "2999-07-07"),
    ("Maria, Anna", "O'Neil;Smith", "", "19701012", "19701012", "1970-10-12"),
]
# Contacts carry only dates that exist: 29 February 1999 is left out of them.
contacts = [person for person in people if person[3] != "19990229"]

calendar = icalendar.Calendar.from_ical(open(folder + "/urodziny.ics", "rb").read())
events = list(calendar.walk("VEVENT"))
assert len(events) == len(people), len(events)
for event, (first, last, nickname, *_) in zip(events, people):
    shown = first + (' "%s" ' % nickname if nickname else " ") + last
    assert str(event["SUMMARY"]) == "Urodziny " + shown, event["SUMMARY"]
    start, end = event.decoded("DTSTART"), event.decoded("DTEND")
    assert type(start) is datetime.date and end - start == datetime.timedelta(days=1), (start, end)
    assert event["TRANSP"] == "TRANSPARENT"
    assert event["RRULE"]["FREQ"] == ["YEARLY"]
assert len({str(event["UID"]) for event in events}) == len(events)
with open(folder + "/urodziny.ics", encoding="utf-8", newline="") as ics:
    assert len(list(vobject.readComponents(ics))[0].vevent_list) == len(people)

for name, column in (("all4.vcf", 3), ("all3.vcf", 4)):
    with open(folder + "/" + name, encoding="utf-8", newline="") as cards:
        parsed = list(vobject.readComponents(cards))
    assert len(parsed) == len(contacts), (name, len(parsed))
    for card, person in zip(parsed, contacts):
        assert card.n.value.given == person[0] and card.n.value.family == person[1], (name, card.n.value)
        assert card.fn.value == person[0] + " " + person[1], (name, card.fn.value)
        assert card.bday.value == person[column], (name, card.bday.value)
        assert card.contents.get("nickname", [None])[0] is None if not person[2] else \
            card.nickname.value == person[2], (name, card.contents.get("nickname"))

with open(folder + "/all.csv", encoding="utf-8", newline="") as table:
    rows = list(csv.reader(table))
assert rows[0] == ["First Name", "Last Name", "Nickname", "Birthday"], rows[0]
assert rows[1:] == [[first, last, nickname, csv_date]
                    for first, last, nickname, _, _, csv_date in contacts], rows
EOF

[ "$failures" = 0 ] || exit 1
echo "export_clients: all passed"
