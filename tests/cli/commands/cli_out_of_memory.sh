#!/bin/bash
# A command that runs out of memory (an address-space limit below what an 80 MB contact
# asks for) ends with one line and status 71, and leaves the list and its folder as they
# were.
# Usage: bash cli_out_of_memory.sh CLI RUNNER SOURCE BUILD
set -euo pipefail
CLI=$1
fail() {
  echo "cli_out_of_memory: FAIL: $*" >&2
  exit 1
}
# The sanitizers reserve terabytes of address space: no limit of this kind can hold there.
# (ldd's output read whole: in "ldd | grep -q" under pipefail the loader, still writing when
# grep has found libasan and gone, dies of SIGPIPE, and a sanitized build looked plain.)
if grep -q 'libasan\|libubsan' <<<"$(ldd "$CLI")"; then
  echo "cli_out_of_memory: left out under the sanitizers"
  exit 0
fi
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
export HOME=$T XDG_DATA_HOME=$T/data
python3 - "$T" <<'PY'
import struct, sys
t = sys.argv[1]
def record(first, last, day, month, year):
    texts = b''
    for text in (first, last, b''):
        texts += bytes([len(text)]) + text + bytes(255 - len(text))
    return texts + struct.pack('<HHH', day, month, year)
with open(t + '/urodziny.dat', 'wb') as f:
    f.write(record(b'Jan', b'Kowalski', 24, 12, 1984))
with open(t + '/contacts.vcf', 'w') as f:
    f.write('BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna Nowak\r\nN:Nowak;Anna;;;\r\nBDAY:1990-05-01\r\nEND:VCARD\r\n')
    f.write('BEGIN:VCARD\r\nVERSION:3.0\r\nFN:' + 'a' * 80_000_000 + '\r\nBDAY:1990-05-02\r\nEND:VCARD\r\n')
PY
cp "$T/urodziny.dat" "$T/before.dat"
status=0
prlimit --as=150000000 "$CLI" import "$T/contacts.vcf" --file "$T/urodziny.dat" >"$T/out" 2>"$T/err" || status=$?
((status == 71)) || fail "status $status, said: $(cat "$T/err")"
[[ $(cat "$T/err") == "solberiantus: out of memory" ]] || fail "it said: $(cat "$T/err")"
cmp -s "$T/urodziny.dat" "$T/before.dat" || fail "the list changed"
[[ -z $(find "$T" -name '*.tmp*' -o -name '*.cut-*') ]] || fail "left behind: $(find "$T" -name '*.tmp*')"
echo "cli_out_of_memory: PASS"
