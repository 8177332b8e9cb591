#!/bin/bash
# tools/run-demo where there is no display (neither DISPLAY nor WAYLAND_DISPLAY, no
# SDL_VIDEODRIVER), as over ssh: one line on standard error saying so, in the launcher's
# words, status 1, and nothing installed or built first (stand-ins for the package and
# build tools on PATH log any call). A chosen SDL_VIDEODRIVER goes on to the build.
# Usage: bash demo_no_display.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "demo_no_display: FAIL: $*" >&2
  exit 1
}
mkdir "$work/bin"
for tool in cmake apt-get dpkg-query sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\nexit 3\n' "$tool" "$work" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER PATH="$work/bin:$PATH" "$source/tools/run-demo" \
  >"$work/out" 2>"$work/err" || status=$?
((status == 1)) || fail "run-demo without a display ended with $status, not 1: $(cat "$work/err")"
[[ ! -s $work/out ]] || fail "run-demo without a display printed '$(cat "$work/out")'"
if [[ $(wc -l <"$work/err") != 1 ]] ||
  ! grep -q '^solberiantus: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)' "$work/err"; then
  fail "run-demo without a display said '$(cat "$work/err")'"
fi
[[ ! -e $work/calls ]] || fail "run-demo without a display went on to: $(cat "$work/calls")"

# a chosen video driver is left to try: run-demo goes on (here to a stand-in tool)
status=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=kmsdrm PATH="$work/bin:$PATH" "$source/tools/run-demo" \
  >"$work/out" 2>"$work/err" || status=$?
[[ -s $work/calls ]] || fail "with SDL_VIDEODRIVER set run-demo stopped ($status): $(cat "$work/err")"
echo "demo_no_display: PASS"
