# Shared by the sync scripts (sourced, not run as a test): a private HOME, lists written and
# read byte by byte by Python, and a Radicale of the test's own.

PY=/usr/bin/python3  # Debian's, which has vobject and Radicale
helpers_folder=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)  # sync_people.py, sync_faults.c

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
  "$PY" - "$helpers_folder" "$@" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from sync_people import list_lines
lines = list_lines(sys.argv[2])
if len(sys.argv) > 3: lines.sort()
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
  "$PY" - "$helpers_folder" "$1" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from sync_people import folder_lines
print('\n'.join(folder_lines(sys.argv[2])))
EOF
}

# Starts Radicale on a free port of 127.0.0.1 with its own storage, no authentication, and
# one address book, /test/book/; sets radicale_url (and radicale_port, which a restart keeps).
start_radicale() {
  mkdir -p "$tmp/radicale/collection-root/test/book"
  echo '{"tag": "VADDRESSBOOK"}' > "$tmp/radicale/collection-root/test/book/.Radicale.props"
  local tries
  for tries in 1 2 3 4 5; do
    radicale_port=$("$PY" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    if run_radicale; then
      radicale_url=http://127.0.0.1:$radicale_port/test/book/
      return 0
    fi
  done
  cat "$tmp/radicale.log" >&2
  fail "Radicale did not start"
}
# Radicale on radicale_port, until it answers; false when it does not.
run_radicale() {
  cat > "$tmp/radicale.conf" <<EOF
[server]
hosts = 127.0.0.1:$radicale_port
[auth]
type = none
[storage]
filesystem_folder = $tmp/radicale
[logging]
level = warning
EOF
  radicale --config "$tmp/radicale.conf" >> "$tmp/radicale.log" 2>&1 &
  radicale_pid=$!
  local deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    if "$PY" -c "import urllib.request as u; u.urlopen('http://127.0.0.1:$radicale_port/')" 2>/dev/null; then
      return 0
    fi
    kill -0 "$radicale_pid" 2>/dev/null || break
    sleep 0.1
  done
  stop_radicale
  return 1
}
stop_radicale() {
  if [ -n "$radicale_pid" ]; then
    kill "$radicale_pid" 2>/dev/null || true
    wait "$radicale_pid" 2>/dev/null || true
  fi
  radicale_pid=
}
# Another address book on the same server, /test/NAME/.
add_address_book() {
  mkdir -p "$tmp/radicale/collection-root/test/$1"
  echo '{"tag": "VADDRESSBOOK"}' > "$tmp/radicale/collection-root/test/$1/.Radicale.props"
}
# The cards that address book NAME (default: book) holds on the server, in the form of cards.
server_cards() { cards "$tmp/radicale/collection-root/test/${1:-book}"; }

# The world (the server's storage and the named sides' folders) kept as NAME, and put back
# with the server stopped meanwhile, so that each case starts from the same state.
save_world() {
  local name=$1 side
  shift
  stop_radicale
  rm -rf "$tmp/world-$name" && mkdir -p "$tmp/world-$name"
  cp -a "$tmp/radicale" "$tmp/world-$name/radicale"
  for side in "$@"; do cp -a "$tmp/$side" "$tmp/world-$name/$side"; done
  run_radicale || fail "Radicale did not start again"
}
restore_world() {
  local name=$1 side
  stop_radicale
  rm -rf "$tmp/radicale" && cp -a "$tmp/world-$name/radicale" "$tmp/radicale"
  for side in $(ls "$tmp/world-$name"); do
    [ "$side" = radicale ] && continue
    chmod -R u+rwX "$tmp/$side" 2>/dev/null || true
    rm -rf "$tmp/$side" && cp -a "$tmp/world-$name/$side" "$tmp/$side"
  done
  run_radicale || fail "Radicale did not start again"
  # A copied card has a new inode, which vdirsyncer's status takes for a change; where its
  # status kept a stale hash it would upload the card again. Two quiet runs settle that.
  local round
  for round in 1 2; do
    for side in $(ls "$tmp/world-$name"); do
      if [ -f "$tmp/$side/vdirsyncer.conf" ]; then vdirsyncer_sync "$side"; fi
    done
  done
}

# A digest of everything under each path (names, types, modes and bytes), to show that
# nothing changed; a missing path has a digest of its own.
digest() {
  "$PY" - "$@" <<'EOF'
import hashlib, os, stat, sys
h = hashlib.sha256()
for top in sys.argv[1:]:
    if not os.path.lexists(top):
        h.update(b'missing\0' + top.encode() + b'\0')
        continue
    paths = [top]
    if os.path.isdir(top) and not os.path.islink(top):
        for folder, dirs, files in os.walk(top):
            dirs.sort()
            paths += [os.path.join(folder, n) for n in sorted(dirs + files)]
    for path in sorted(set(paths)):
        info = os.lstat(path)
        h.update(path.encode() + b'\0' + oct(info.st_mode).encode() + b'\0')
        if stat.S_ISREG(info.st_mode) and info.st_mode & 0o444:
            with open(path, 'rb') as f:
                h.update(f.read())
print(h.hexdigest())
EOF
}

# A command as user and group 65534 when this runs as root (root reads any file), else as is.
as_nobody() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    "$@"
  fi
}
# Gives a side's folder to user 65534 when this runs as root, so that as_nobody can work in it.
give_to_nobody() {
  if [ "$(id -u)" -eq 0 ]; then chown -R 65534:65534 "$@"; fi
}

# Builds the fault shim (sync_faults.c) and sets faults_preload to what LD_PRELOAD needs for
# program $1: the sanitizer's runtime first when the program is built with one.
build_fault_shim() {
  cc -shared -fPIC -O2 -Wall -Werror "$helpers_folder/sync_faults.c" -o "$tmp/sync_faults.so" -ldl ||
    fail "the fault shim does not build"
  # The runtimes in the order the program loads them (ASan's must come first of all).
  local runtimes
  runtimes=$(ldd "$1" | awk '/lib(asan|ubsan|tsan)\.so/ {printf "%s:", $3}')
  faults_preload=$runtimes$tmp/sync_faults.so
}

# A vdirsyncer configuration pairing folder NAME's vdir with the address book. CONFLICT,
# when given, is the pair's conflict_resolution: "ours" for this program's sync-conflict
# (through $CLI), or a value as the configuration writes it; BOOK another address book's URL.
configure_vdirsyncer() {
  local name=$1 conflict=${2:-} book=${3:-$radicale_url}
  mkdir -p "$tmp/$name/vdir" "$tmp/$name/vdirsyncer"
  [ "$conflict" = ours ] && conflict="[\"command\", \"$CLI\", \"sync-conflict\", \"--vdir\", \"$tmp/$name/vdir\"]"
  cat > "$tmp/$name/vdirsyncer.conf" <<EOF
[general]
status_path = "$tmp/$name/vdirsyncer/"

[pair birthdays]
a = "local"
b = "server"
collections = null
${conflict:+conflict_resolution = $conflict}

[storage local]
type = "filesystem"
path = "$tmp/$name/vdir/"
fileext = ".vcf"

[storage server]
type = "carddav"
url = "$book"
EOF
  vdirsyncer -c "$tmp/$name/vdirsyncer.conf" discover < /dev/null > "$tmp/$name/discover.log" 2>&1 ||
    { cat "$tmp/$name/discover.log" >&2; fail "vdirsyncer discover for $name"; }
}

# vdirsyncer's sync for folder NAME, with any more of its options.
vdirsyncer_sync() {
  vdirsyncer -c "$tmp/$1/vdirsyncer.conf" sync "${@:2}" > "$tmp/$1/vdirsyncer.log" 2>&1 ||
    { cat "$tmp/$1/vdirsyncer.log" >&2; fail "vdirsyncer sync for $1"; }
}

# Deletes people N... (from 1) of a list as the window deletes: each record appended to
# urodziny-usuniete.dat beside the list, then the list written without them and renamed over.
window_delete() {
  "$PY" - "$@" <<'PYEOF'
import os, sys
path, numbers = sys.argv[1], {int(n) for n in sys.argv[2:]}
data = open(path, 'rb').read()
records = [data[at:at + 774] for at in range(0, len(data) - len(data) % 774, 774)]
with open(os.path.join(os.path.dirname(path), 'urodziny-usuniete.dat'), 'ab') as kept:
    kept.write(b''.join(r for i, r in enumerate(records, 1) if i in numbers))
    kept.flush(); os.fsync(kept.fileno())
with open(path + '.new', 'wb') as out:
    out.write(b''.join(r for i, r in enumerate(records, 1) if i not in numbers))
    out.flush(); os.fsync(out.fileno())
os.rename(path + '.new', path)
PYEOF
}
# The cards of a vdir that have a birthday, in the form of people (sorted).
cards_with_birthday() { cards "$1" | grep -v '|-$' || true; }
