#!/bin/bash
# upcoming as a person sees it, in a real terminal (tmux, on a server of this test's own):
# today's lines in bold, the others plain; with NO_COLOR (any value, also empty), on a
# dumb terminal and through a pipe, no escape sequence at all. The pane is read back with
# its attributes (capture-pane -e).
# Usage: bash cli_terminal.sh CLI RUNNER SOURCE-DIR BUILD-DIR
set -euo pipefail
cli=$1
work=$(mktemp -d)
socket=sol-terminal-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
# The lines in Polish, from the locale compiled into the build.
export LANG=pl_PL.UTF-8 LOCPATH=$4/test-locales
unset LANGUAGE LC_ALL LC_MESSAGES

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

python3 -c '
import struct, sys
def record(first, last, day, month, year):
    out = b""
    for text in (first, last, b""):
        out += bytes([len(text)]) + text + bytes(255 - len(text))
    return out + struct.pack("<HHH", day, month, year)
sys.stdout.buffer.write(record(b"Jan", b"Kowalski", 1, 6, 1984) + record(b"Anna", b"Nowak", 2, 6, 2002) +
                        record(b"Ewa", b"Lis", 1, 6, 0))' >"$work/list.dat"

# pane NAME COMMAND: runs the command in a new 100 x 20 pane and leaves its screen, with
# attributes as escape sequences, in $work/NAME.
pane() {
  tmux -L "$socket" -f /dev/null new-session -d -s "$1" -x 100 -y 20 "$2; echo \"status \$?\"; exec sleep 600"
  local deadline=$((SECONDS + 60))
  until tmux -L "$socket" capture-pane -p -e -t "$1" >"$work/$1" && grep -q '^status' "$work/$1"; do
    ((SECONDS < deadline)) || break
    sleep 0.05
  done
  tmux -L "$socket" kill-session -t "$1"
  grep -qx 'status 0' "$work/$1" || fail "$1: $(cat -v "$work/$1")"
}

upcoming="'$cli' upcoming --file '$work/list.dat' --date 2024-06-01"
today1='dziś   Jan Kowalski, kończy 40 lat'
today2='dziś   Ewa Lis'
tomorrow='jutro  Anna Nowak, kończy 22 lata'

# bold FILE: each line of a captured pane, "B " before it when it is drawn in bold, as
# the attributes carry over from one line to the next; the escapes taken out
bold() {
  python3 -c '
import re, sys
bold = False
for line in open(sys.argv[1], encoding="utf-8").read().split("\n"):
    text, first = "", None
    for escape, char in re.findall(r"\x1b\[([0-9;]*)m|(.)", line):
        if char:
            first = bold if first is None else first
            text += char
            continue
        for code in (escape or "0").split(";"):
            if code in ("0", "22"): bold = False
            if code == "1": bold = True
    print(("B " if first else "  ") + text)' "$1"
}

pane colour "$upcoming"
[[ $(bold "$work/colour" | head -n 3) == "B $today1"$'\n'"B $today2"$'\n'"  $tomorrow" ]] ||
  fail "today's lines are not the bold ones: $(bold "$work/colour")"

for case in "no_color:NO_COLOR=1 $upcoming" "no_color_empty:NO_COLOR= $upcoming" \
            "dumb:TERM=dumb $upcoming" "pipe:$upcoming | cat"; do
  name=${case%%:*}
  pane "$name" "${case#*:}"
  grep -q $'\e' "$work/$name" && fail "$name: escape sequences on the terminal: $(cat -v "$work/$name")"
  [[ $(head -n 3 "$work/$name") == "$today1"$'\n'"$today2"$'\n'"$tomorrow" ]] ||
    fail "$name: the lines are $(cat "$work/$name")"
done
echo ok
