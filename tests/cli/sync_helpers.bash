# Shared by the sync scripts (sourced, not run as a test): a private HOME, lists written and
# read byte by byte by Python, and a Radicale of the test's own.

PY=/usr/bin/python3  # Debian's, which has vobject and Radicale

tmp=$(mktemp -d)
radicale_pid=
cleanup() {
  if [ -n "$radicale_pid" ]; then kill "$radicale_pid" 2>/dev/null || true; wait "$radicale_pid" 2>/dev/null || true; fi
  [ -n "${KEEP_TMP:-}" ] || rm -rf "$tmp"
}
trap cleanup EXIT
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share
export XDG_CACHE_HOME=$tmp/home/.cache XDG_STATE_HOME=$tmp/home/.local/state
mkdir -p "$HOME"

fail() { echo "FAIL: $*" >&2; exit 1; }

# list FILE first last nick day month year [...]: a list of those people (texts in UTF-8,
# stored as ISO-8859-2), each record laid out field by field.
make_list() {
  "$PY" - "$@" <<'EOF'
import struct, sys
path, fields = sys.argv[1], sys.argv[2:]
out = b''
for i in range(0, len(fields), 6):
    f = fields[i:i + 6]
    for text in f[:3]:
        t = text.encode('iso-8859-2')
        out += bytes([len(t)]) + t + b'\0' * (255 - len(t))
    out += struct.pack('<HHH', int(f[3]), int(f[4]), int(f[5]))
open(path, 'wb').write(out)
EOF
}

# The people of a list (or kept-deleted file), one a line: first|last|nick|day.month.year,
# in UTF-8; sorted when asked.
people() {
  "$PY" - "$@" <<'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
lines = []
for at in range(0, len(data) - len(data) % 774, 774):
    r = data[at:at + 774]
    texts = [r[s + 1:s + 1 + r[s]].decode('iso-8859-2') for s in (0, 256, 512)]
    d, m, y = struct.unpack('<HHH', r[768:774])
    lines.append('|'.join(texts) + '|%d.%d.%d' % (d, m, y))
if len(sys.argv) > 2: lines.sort()
print('\n'.join(lines))
EOF
}

# Sets person N (from 1) of a list to new fields, in place.
set_person() {
  "$PY" - "$@" <<'EOF'
import struct, sys
path, n, f = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
out = b''
for text in f[:3]:
    t = text.encode('iso-8859-2')
    out += bytes([len(t)]) + t + b'\0' * (255 - len(t))
out += struct.pack('<HHH', int(f[3]), int(f[4]), int(f[5]))
with open(path, 'r+b') as file:
    file.seek((n - 1) * 774)
    file.write(out)
EOF
}

# The cards of a vdir as vobject reads them, one a line in the form of people:
# first|last|nick|day.month.year ("-" for no birthday), sorted.
cards() {
  "$PY" - "$1" <<'EOF'
import glob, os, re, sys, vobject
lines = []
for path in glob.glob(os.path.join(sys.argv[1], '*.vcf')):
    card = vobject.readOne(open(path, encoding='utf-8').read())
    n = card.n.value
    nick = card.nickname.value if hasattr(card, 'nickname') else ''
    date = '-'
    if hasattr(card, 'bday'):
        text = card.bday.value
        if 'X-APPLE-OMIT-YEAR' in card.bday.params or text.startswith('--'):
            m, d = re.fullmatch(r'(?:--|\d{4}-?)(\d\d)-?(\d\d)', text).groups()
            y = '0'
        else:
            y, m, d = re.fullmatch(r'(\d{4})-?(\d\d)-?(\d\d)', text).groups()
        date = '%d.%d.%d' % (int(d), int(m), int(y))
    lines.append('|'.join([n.given, n.family, nick, date]))
print('\n'.join(sorted(lines)))
EOF
}

# Starts Radicale on a free port of 127.0.0.1 with its own storage, no authentication, and
# one address book, /test/book/; sets radicale_url.
start_radicale() {
  mkdir -p "$tmp/radicale/collection-root/test/book"
  echo '{"tag": "VADDRESSBOOK"}' > "$tmp/radicale/collection-root/test/book/.Radicale.props"
  local port tries
  for tries in 1 2 3 4 5; do
    port=$("$PY" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    cat > "$tmp/radicale.conf" <<EOF
[server]
hosts = 127.0.0.1:$port
[auth]
type = none
[storage]
filesystem_folder = $tmp/radicale
[logging]
level = warning
EOF
    radicale --config "$tmp/radicale.conf" > "$tmp/radicale.log" 2>&1 &
    radicale_pid=$!
    for _ in $(seq 50); do
      if "$PY" -c "import urllib.request as u; u.urlopen('http://127.0.0.1:$port/')" 2>/dev/null; then
        radicale_url=http://127.0.0.1:$port/test/book/
        return 0
      fi
      kill -0 "$radicale_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$radicale_pid" 2>/dev/null || true
    wait "$radicale_pid" 2>/dev/null || true
    radicale_pid=
  done
  cat "$tmp/radicale.log" >&2
  fail "Radicale did not start"
}

# A vdirsyncer configuration pairing folder NAME's vdir with the address book.
configure_vdirsyncer() {
  local name=$1
  mkdir -p "$tmp/$name/vdir" "$tmp/$name/vdirsyncer"
  cat > "$tmp/$name/vdirsyncer.conf" <<EOF
[general]
status_path = "$tmp/$name/vdirsyncer/"

[pair birthdays]
a = "local"
b = "server"
collections = null

[storage local]
type = "filesystem"
path = "$tmp/$name/vdir/"
fileext = ".vcf"

[storage server]
type = "carddav"
url = "$radicale_url"
EOF
  vdirsyncer -c "$tmp/$name/vdirsyncer.conf" discover < /dev/null > "$tmp/$name/discover.log" 2>&1 ||
    { cat "$tmp/$name/discover.log" >&2; fail "vdirsyncer discover for $name"; }
}

vdirsyncer_sync() {
  vdirsyncer -c "$tmp/$1/vdirsyncer.conf" sync > "$tmp/$1/vdirsyncer.log" 2>&1 ||
    { cat "$tmp/$1/vdirsyncer.log" >&2; fail "vdirsyncer sync for $1"; }
}
