#!/bin/bash
# import of vCards that real address-book programs wrote: khard (3.0 and 4.0, one contact
# a file) and Python's vobject (3.0, folded at 75 octets, several in one file). The list
# they give is compared with records laid out here by Python, field by field.
# Usage: bash import_clients.sh CLI RUNNER SOURCE-DIR BUILD-DIR
set -euo pipefail
cli=$1
python=/usr/bin/python3  # the system's, which has vobject
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config
unset XDG_DATA_HOME
mkdir -p "$HOME" "$XDG_CONFIG_HOME/khard" "$work/book"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cat >"$XDG_CONFIG_HOME/khard/khard.conf" <<EOF
[addressbooks]
[[book]]
path = $work/book

[general]
editor = /bin/false
merge_editor = /bin/false
EOF

# ---- khard: each contact made from its template, in a file of its own
new_contact() {  # VERSION, then the template on standard input
  khard new -a book --vcard-version "$1" >/dev/null 2>"$work/khard.err" || fail "khard new: $(cat "$work/khard.err")"
}
note=$(printf 'x%.0s' $(seq 1 120))  # long enough to be folded
new_contact 3.0 <<EOF
First name : Łucja
Additional :
    - Maria
Last name : Wiśniewska-Żółć
Nickname :
    - Lusia
Birthday : 1990-02-01
Note : $note
EOF
new_contact 4.0 <<EOF
First name : Ewa
Last name : Nowak
Birthday : --07-04
EOF
new_contact 4.0 <<EOF
First name : Bez
Last name : Urodzin
EOF

: >"$work/urodziny.dat"
for name in Łucja Ewa Bez; do
  file=$(grep -l "^FN:$name" "$work/book"/*.vcf) || fail "khard wrote no card for $name"
  "$cli" import "$file" --file "$work/urodziny.dat" >>"$work/report" 2>>"$work/errors" ||
    fail "import of khard's $name: status $?: $(cat "$work/errors")"
done
grep -q "skipped: Bez Urodzin: no birthday" "$work/report" || fail "the contact without a birthday: $(cat "$work/report")"

# ---- vobject: two contacts in one file, one name long enough to be folded over four lines
"$python" - "$work/vobject.vcf" <<'EOF'
import sys, vobject
cards = []
for family, given, additional, nickname, bday in [
        ("Kowalski", "Jan", "", "Janek", "1985-03-15"),
        ("Żółć" * 30, "Zażółć", "Gęślą", "", "2000-02-29")]:
    card = vobject.vCard()
    card.add("n").value = vobject.vcard.Name(family=family, given=given, additional=additional)
    card.add("fn").value = " ".join(part for part in (given, additional, family) if part)
    if nickname:
        card.add("nickname").value = nickname
    card.add("bday").value = bday
    cards.append(card.serialize())
open(sys.argv[1], "w", encoding="utf-8", newline="").write("".join(cards))
EOF
grep -q $'^ ' "$work/vobject.vcf" || fail "vobject folded no line"
"$cli" import "$work/vobject.vcf" --file "$work/urodziny.dat" >>"$work/report" 2>>"$work/errors" ||
  fail "import of vobject's file: status $?: $(cat "$work/errors")"

# ---- the records they must give, laid out here
"$python" - "$work/expected.dat" <<'EOF'
import struct, sys
def record(first, last, nickname, day, month, year):
    out = b""
    for text in (first, last, nickname):
        data = text.encode("iso8859_2")[:255]
        out += bytes([len(data)]) + data + bytes(255 - len(data))
    return out + struct.pack("<HHH", day, month, year)
open(sys.argv[1], "wb").write(
    record("Łucja Maria", "Wiśniewska-Żółć", "Lusia", 1, 2, 1990)
    + record("Ewa", "Nowak", "", 4, 7, 0)
    + record("Jan", "Kowalski", "Janek", 15, 3, 1985)
    + record("Zażółć Gęślą", "Żółć" * 30, "", 29, 2, 2000))
EOF
cmp -s "$work/urodziny.dat" "$work/expected.dat" ||
  fail "the list is not the records expected; the reports: $(cat "$work/report")"

# Importing all of them again adds nothing.
before=$(md5sum <"$work/urodziny.dat")
for file in "$work/book"/*.vcf "$work/vobject.vcf"; do
  "$cli" import "$file" --file "$work/urodziny.dat" >/dev/null || fail "second import of $file: status $?"
done
[[ $(md5sum <"$work/urodziny.dat") == "$before" ]] || fail "a second import changed the list"
echo "ok"
