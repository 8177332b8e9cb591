#!/bin/bash
# A birthday corrected in the window reaches the calendars that an export went to. khal and
# calcurse import the export; the date is then changed through the runner's keys, in the
# list browser's edit form; the same file is exported again with -o and imported again, and
# each calendar holds exactly one event for the person, on the new date. khal replaces the
# event by its UID. calcurse keeps no UID (a second import adds every event again, as
# checked here too), so its events of the last import are first removed by the hashes
# that import printed, as the README shows. Usage: bash calendar_updates.sh CLI RUNNER SOURCE BUILD
set -euo pipefail
CLI=$(realpath "$1") RUNNER=$(realpath "$2") SRC=$(realpath "$3")
source "$SRC/tests/cli/sync/sync_helpers.bash"  # tmp, HOME, fail, make_list, people
source "$SRC/tests/cli/formats/khal_config.bash"
export LC_ALL=C.UTF-8 TZ=UTC

win=$tmp/win  # the window's folder: the list and the driver files
ics=$tmp/urodziny.ics
mkdir -p "$win" "$tmp/khal" "$tmp/calcurse/data" "$tmp/calcurse/conf"
cp -r "$SRC/bgi" "$win/bgi"
make_list "$win/urodziny.dat" \
  Jan Kowalski Janek 15 1 1980 \
  Łucja Wiśniewska "" 29 2 1996 \
  Ola Nowak "" 3 5 0

# Both sides of a comparison, said when they differ.
expect() {  # WHAT GOT EXPECTED
  [ "$2" = "$3" ] || fail "$1: got
$2
expected
$3"
}

# The UID of the event whose SUMMARY names Kowalski.
uid_of_jan() {
  "$PY" - "$ics" <<'EOF'
import sys
import icalendar
calendar = icalendar.Calendar.from_ical(open(sys.argv[1], "rb").read())
print(*[str(e["UID"]) for e in calendar.walk("VEVENT") if "Kowalski" in str(e["SUMMARY"])])
EOF
}

"$CLI" export --format ics --file "$win/urodziny.dat" -o "$ics"
jan_uid=$(uid_of_jan)
[ -n "$jan_uid" ] || fail "no event for Jan in the export"

# ---- khal

khal_config "$tmp/khal.conf" urodziny "$tmp/khal"
khal_import() { khal -c "$tmp/khal.conf" import --batch -a urodziny "$ics"; }
khal_year() {  # YEAR: "date title" for every event of the year, sorted
  khal -c "$tmp/khal.conf" list --day-format "" --format "{start-date} {title}" "$1-01-01" 365d |
    { grep -v '^$' || true; } | sort
}

# ---- calcurse, in folders of its own, days written as ISO dates

printf 'format.outputdate=%%Y-%%m-%%d\nformat.inputdate=4\n' > "$tmp/calcurse/conf/conf"
calcurse_in() {  # DATA-FOLDER, then calcurse's arguments
  local data=$1
  shift
  calcurse -D "$data" -C "$tmp/calcurse/conf" "$@" </dev/null
}
# The import that keeps the hashes of the events it adds, as the README shows it.
calcurse_import() {
  calcurse_in "$tmp/calcurse/data" -q -i "$ics" --dump-imported --format-recur-event '%(hash)\n' \
    > "$tmp/urodziny.calcurse"
}
# The README's removal of the events that the last import added.
calcurse_remove_last_import() {
  grep -x '[0-9a-f]\{40\}' "$tmp/urodziny.calcurse" |
    xargs -r -n1 calcurse -D "$tmp/calcurse/data" -C "$tmp/calcurse/conf" -P --filter-hash
}
calcurse_year() {  # YEAR [DATA-FOLDER]: "date title" for every event of the year, sorted
  calcurse_in "${2:-$tmp/calcurse/data}" -Q --from "$1-01-01" --days 365 |
    awk '/^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]:$/ { day = substr($0, 1, 10) } /^ \* / { print day " " substr($0, 4) }' |
    sort
}

JAN='Urodziny Jan "Janek" Kowalski'
LUCJA='Urodziny Łucja Wiśniewska'
OLA='Urodziny Ola Nowak'
MAMA='Urodziny mamy'  # an event of calcurse's own, which no removal may touch

# calcurse's own event first, from a file of its own, its hash not kept.
cat > "$tmp/own.ics" <<'EOF'
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//test//own//EN
BEGIN:VEVENT
UID:own-1
DTSTAMP:20240101T000000Z
DTSTART;VALUE=DATE:19600704
DTEND;VALUE=DATE:19600705
RRULE:FREQ=YEARLY
SUMMARY:Urodziny mamy
END:VEVENT
END:VCALENDAR
EOF
calcurse_in "$tmp/calcurse/data" -q -i "$tmp/own.ics"

khal_import
calcurse_import
[ "$(grep -cx '[0-9a-f]\{40\}' "$tmp/urodziny.calcurse")" = 3 ] ||
  fail "calcurse: the import printed no hash for each event: $(cat "$tmp/urodziny.calcurse")"
first_year="2027-01-15 $JAN
2027-02-28 $LUCJA
2027-05-03 $OLA"
expect "khal, the first import" "$(khal_year 2027)" "$first_year"
expect "calcurse, the first import" "$(calcurse_year 2027)" "$(printf '%s\n' "$first_year" "2027-07-04 $MAMA" | sort)"

# What the README says of calcurse: the same file imported again doubles every event.
cp -r "$tmp/calcurse/data" "$tmp/calcurse/twice"
calcurse_in "$tmp/calcurse/twice" -q -i "$ics"
expect "calcurse, the same file imported twice" "$(calcurse_year 2027 "$tmp/calcurse/twice")" \
  "$(printf '%s\n' "$first_year" "$first_year" "2027-07-04 $MAMA" | sort)"

# The correction, in the window: the list browser's edit form, Jan (the first person), his
# day 15 typed over as 16 and his month 1 as 3, then OK.
keys='down enter down enter enter'                 # the list to edit, Jan
keys+=' down down down enter bs bs "16" enter'     # the day
keys+=' down down down down enter bs "3" enter'    # the month
keys+=' down down down down down down enter'       # OK
status=0
(cd "$win" && "$RUNNER" --keys "$keys" > "$tmp/runner.log" 2>&1) || status=$?
[ $status -eq 250 ] || fail "the runner ended with $status: $(cat "$tmp/runner.log")"
expect "the list after the edit" "$(people "$win/urodziny.dat")" "Jan|Kowalski|Janek|16.3.1980
Łucja|Wiśniewska||29.2.1996
Ola|Nowak||3.5.0"

"$CLI" export --format ics --file "$win/urodziny.dat" -o "$ics"
expect "Jan's UID after the correction" "$(uid_of_jan)" "$jan_uid"

khal_import
calcurse_remove_last_import
calcurse_import
new_year="2027-02-28 $LUCJA
2027-03-16 $JAN
2027-05-03 $OLA"
expect "khal, after the correction" "$(khal_year 2027)" "$new_year"
expect "calcurse, after the correction" "$(calcurse_year 2027)" "$(printf '%s\n' "$new_year" "2027-07-04 $MAMA" | sort)"
# And so in a leap year, where Łucja's day is the 29th.
expect "khal, 2028" "$(khal_year 2028 | grep -c Kowalski)" 1
expect "calcurse, 2028" "$(calcurse_year 2028)" "2028-02-29 $LUCJA
2028-03-16 $JAN
2028-05-03 $OLA
2028-07-04 $MAMA"

echo "calendar_updates: all passed"
