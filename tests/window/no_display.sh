#!/bin/bash
# The window program with no display to open: the adapter counts as missing, so the first
# graphics call reports the kernel's error and the program ends with status 1, at once.
# Usage: bash no_display.sh WINDOW-BINARY RUNNER-BINARY SOURCE-DIR
set -euo pipefail
window=$(realpath "$1") source=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source/bgi" "$work/bgi"
: >"$work/urodziny.dat"

status=0
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$window" >"$work/out" 2>/dev/null) || status=$?
[ "$status" -eq 1 ] || { echo "no_display: status $status, not 1" >&2; exit 1; }
expected="BGI Error: Graphics not initialized (use InitGraph)"
[ "$(cat "$work/out")" = "$expected" ] || { echo "no_display: printed '$(cat "$work/out")'" >&2; exit 1; }
echo "no_display: status 1 with the kernel's message"
