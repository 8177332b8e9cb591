#!/bin/bash
# cmake --install into a temporary prefix (with a blank in its name): the launcher, the
# program, the driver and font files, the desktop entry, the icon (SVG, and PNG sizes that
# show the same drawing) and the man page in their usual places. Then the installed launcher, with HOME and XDG_DATA_HOME in a
# temporary folder and the window under Xvfb:
#   - the first run makes the user's folder, puts the driver and font files there and an
#     empty list, says so once, and shows the runner's menu in the window; the folder it
#     makes is 0700 and the list 0600, whatever the umask;
#   - an existing folder and list keep their modes;
#   - beside a running window, a second one and check --repair end with 75;
#   - the second run says nothing and leaves an existing list alone: same bytes, same
#     modification time, also after the month view has read it;
#   - without XDG_DATA_HOME, or with a relative one, the folder is ~/.local/share/solberiantus;
#   - a list that is a dangling link is not created through it;
#   - with no display at all the launcher says so in one line and starts nothing, while
#     --version and --help (the companion's) still answer;
#   - the program itself, started without the launcher where there is no list, never
#     creates one: the first screen that needs it ends with error 2.
# Usage: bash install_prefix.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$(realpath "$1")
. "$(dirname "$0")/../window/lib/acceptance.sh"
acc_begin install_prefix "$build/solberiantus" "$build/solberiantus-headless" "$2"

prefix="$work/the prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"

# ---- the files in their places
for path in bin/solberiantus libexec/solberiantus/solberiantus; do
  [[ -f $prefix/$path && -x $prefix/$path ]] || fail "no program $path"
done
head -c 4 "$prefix/libexec/solberiantus/solberiantus" | grep -q $'\x7fELF' || fail "libexec/solberiantus/solberiantus is not the program"
for file in EGAVGA.BGI LITT.CHR; do
  cmp -s "$source/bgi/$file" "$prefix/share/solberiantus/bgi/$file" || fail "share/solberiantus/bgi/$file is not bgi/$file"
done
desktop=$prefix/share/applications/solberiantus.desktop
grep -qx 'Exec=solberiantus' "$desktop" && grep -qx 'Icon=solberiantus' "$desktop" || fail "the desktop entry does not start solberiantus with its icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" >"$work/validate.log" 2>&1 || fail "the desktop entry is invalid: $(cat "$work/validate.log")"
fi
# The icon: its drawing as SVG, and the PNG sizes drawn from it. At the drawing's own size
# the PNG is the SVG as ImageMagick renders it; the others, told apart by their hinting,
# keep its picture at 8 x 8 and its four colours.
icons=$prefix/share/icons/hicolor
svg=$icons/scalable/apps/solberiantus.svg
cmp -s "$source/packaging/solberiantus.svg" "$svg" || fail "no scalable icon in hicolor/scalable/apps"
for size in 16 32 48 64 128 256; do
  png=$icons/${size}x$size/apps/solberiantus.png
  [[ $(identify -format '%m %wx%h' "$png") == "PNG ${size}x$size" ]] || fail "the icon is not a $size x $size PNG"
  convert -density $((96 * size / 48)) "$svg" -resize "${size}x$size!" "$work/svg-$size.png"
  for colour in FFFFFF 0000AA AA0000 FF5555; do
    [[ $(convert "$png" -alpha off -fill black +opaque "#$colour" -fill white -opaque "#$colour" -format '%[fx:mean>0]' info:) == 1 ]] ||
      fail "the $size-pixel icon has no #$colour"
  done
  if ((size >= 32)); then
    convert "$png" -filter Box -resize '8x8!' "$work/png-$size-small.png"
    convert "$work/svg-$size.png" -filter Box -resize '8x8!' "$work/svg-$size-small.png"
    error=$(compare -metric RMSE "$work/png-$size-small.png" "$work/svg-$size-small.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/') || true
    awk -v e="$error" 'BEGIN { exit !(e < 0.1) }' || fail "the $size-pixel icon is not the drawing (RMSE $error at 8 x 8)"
  fi
done
error=$(compare -metric RMSE "$icons/48x48/apps/solberiantus.png" "$work/svg-48.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/') || true
awk -v e="$error" 'BEGIN { exit !(e < 0.05) }' || fail "the 48-pixel icon is not the drawing as rendered (RMSE $error)"
manual=$prefix/share/man/man1/solberiantus.1.gz
gzip -t "$manual" 2>/dev/null || fail "no compressed man page in share/man/man1"
# (Each output is read whole first: a writer still writing when "grep -q" has found its
# line dies of SIGPIPE, and under pipefail the check fails.)
grep -q '^\.TH SOLBERIANTUS 1 ' <<<"$(zcat "$manual")" || fail "the man page is not solberiantus(1)"
if command -v man >/dev/null; then
  grep -q 'solberiantus - a keyboard-driven birthday reminder' <<<"$(MANWIDTH=80 man -l "$manual" 2>/dev/null)" ||
    fail "the man page does not render"
fi

# ---- the launcher
launcher=$prefix/bin/solberiantus
window=$launcher  # what start_window starts: the launcher, which becomes the program
home="$work/a home"
mkdir -p "$home"
start_xvfb 640x480
make_folder "$work/reference"
: >"$work/reference/urodziny.dat"
run_runner "$work/reference" "$(date +%F)" "" --shots "$work/reference/shots"
rgb "$work/reference/shots/0001.png" "$work/menu.rgb"

# launch DIR ENV...: the launcher from DIR until the menu shows; then "Wyjscie", status 0.
launch() {
  local dir=$1
  shift
  mkdir -p "$dir"
  start_window "$dir" HOME="$home" "$@"
  shows "$work/menu.rgb" 15 || fail "the launched program never showed the runner's menu: $(keep_evidence "$work/menu.rgb" menu)"
}
leave() {
  send "${@}" down down down down enter
  wait_exit 10
  [[ $status == 0 ]] || fail "Wyjscie ended the launched program with $status"
}

data="$work/xdg data"
folder=$data/solberiantus
launch "$work/first" XDG_DATA_HOME="$data"
leave
[[ -d $folder ]] || fail "the first run did not make $folder"
for file in EGAVGA.BGI LITT.CHR; do
  cmp -s "$source/bgi/$file" "$folder/bgi/$file" || fail "the first run did not put bgi/$file in the folder"
done
[[ -f $folder/urodziny.dat && ! -s $folder/urodziny.dat ]] || fail "the first run did not make an empty list"
[[ $(stat -c %a "$folder") == 700 ]] || fail "the first run made the folder $(stat -c %a "$folder"), not 700"
[[ $(stat -c %a "$folder/urodziny.dat") == 600 ]] || fail "the first run made the list $(stat -c %a "$folder/urodziny.dat"), not 600"
[[ $(wc -l <"$work/first/window.out") == 1 ]] && grep -qF "$folder/urodziny.dat" "$work/first/window.out" ||
  fail "the first run said '$(cat "$work/first/window.out")', not one line naming the new list"

# A list with one entry from some time ago, then the second run opens the month view.
record "Ola" "Nowak" "" 3 5 1990 >"$folder/urodziny.dat"
touch -d '2001-02-03 04:05:06.789' "$folder/urodziny.dat"
cp -p "$folder/urodziny.dat" "$work/list.dat"
before=$(stat -c %y "$folder/urodziny.dat")
launch "$work/second" XDG_DATA_HOME="$data"
# Beside it, the launcher's second window (no display for its box, so it cannot wait on
# one) and the companion's repair through the launcher are refused with 75.
held="solberiantus: the list in $folder is already open in another window"
for args in "" "check --repair"; do
  status=0
  # shellcheck disable=SC2086  # the arguments' words
  (env -u DISPLAY SDL_VIDEODRIVER=dummy HOME="$home" XDG_DATA_HOME="$data" "$launcher" $args \
    >"$work/held.out" 2>"$work/held.err") || status=$?
  ((status == 75)) || fail "'solberiantus $args' beside a running window ended with $status, not 75"
  [[ $(cat "$work/held.err") == "$held" ]] || fail "'solberiantus $args' beside a running window said '$(cat "$work/held.err")'"
done
leave enter esc
[[ ! -s $work/second/window.out ]] || fail "the second run said '$(cat "$work/second/window.out")'"
cmp -s "$work/list.dat" "$folder/urodziny.dat" || fail "the second run changed the list"
[[ $(stat -c %y "$folder/urodziny.dat") == "$before" ]] || fail "the second run touched the list: $(stat -c %y "$folder/urodziny.dat")"

# With a display that cannot be opened the program ends at once (status 1): enough to see
# what the launcher made. No XDG_DATA_HOME, and a relative one: both mean ~/.local/share.
unopenable=(-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:no-such-display)
for setting in "" "XDG_DATA_HOME=relative"; do
  mkdir -p "$work/plain"
  status=0
  (cd "$work/plain" && env -u XDG_DATA_HOME "${unopenable[@]}" HOME="$home" $setting "$launcher" >"$work/plain/out" 2>&1) || status=$?
  ((status == 1)) || fail "with an unopenable display the launched program ended with $status, not 1"
  [[ -f $home/.local/share/solberiantus/urodziny.dat ]] || fail "with '$setting' the list is not in ~/.local/share/solberiantus"
  [[ ! -e $work/plain/relative ]] || fail "a relative XDG_DATA_HOME was used"
done

# A folder and a list that the user made with other modes keep them; a list the launcher
# makes in an existing folder is still 0600, also under a permissive umask.
kept="$work/kept modes/solberiantus"
mkdir -p "$kept"
chmod 755 "$kept"
(umask 000 && env "${unopenable[@]}" HOME="$home" XDG_DATA_HOME="$work/kept modes" "$launcher" >/dev/null 2>&1) || true
[[ $(stat -c %a "$kept") == 755 ]] || fail "the launcher changed an existing folder to $(stat -c %a "$kept")"
[[ $(stat -c %a "$kept/urodziny.dat") == 600 ]] || fail "the new list in an existing folder is $(stat -c %a "$kept/urodziny.dat")"
chmod 644 "$kept/urodziny.dat"
(env "${unopenable[@]}" HOME="$home" XDG_DATA_HOME="$work/kept modes" "$launcher" >/dev/null 2>&1) || true
[[ $(stat -c %a "$kept/urodziny.dat") == 644 ]] || fail "the launcher changed an existing list to $(stat -c %a "$kept/urodziny.dat")"
(umask 000 && env "${unopenable[@]}" HOME="$home" XDG_DATA_HOME="$work/open umask" "$launcher" >/dev/null 2>&1) || true
[[ $(stat -c %a "$work/open umask/solberiantus") == 700 && $(stat -c %a "$work/open umask/solberiantus/urodziny.dat") == 600 ]] ||
  fail "under umask 000 the launcher made the folder $(stat -c %a "$work/open umask/solberiantus") and the list" \
       "$(stat -c %a "$work/open umask/solberiantus/urodziny.dat")"

# A dangling link where the list should be: nothing is created through it.
linked="$work/linked"
mkdir -p "$linked/solberiantus"
ln -s "$work/nowhere.dat" "$linked/solberiantus/urodziny.dat"
(env "${unopenable[@]}" HOME="$home" XDG_DATA_HOME="$linked" "$launcher" >/dev/null 2>&1) || true
[[ ! -e $work/nowhere.dat ]] || fail "the launcher created a list through a dangling link"

# No display at all: one line that points to the terminal's commands, status 1, and
# neither the program nor the user's folder; a command still runs (the companion's).
bare_home="$work/bare home"
mkdir -p "$bare_home"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_DATA_HOME HOME="$bare_home" "$launcher" \
  >"$work/nodisplay.out" 2>"$work/nodisplay.err" || status=$?
((status == 1)) || fail "without a display the launcher ended with $status, not 1"
[[ ! -s $work/nodisplay.out ]] || fail "without a display the program started: '$(cat "$work/nodisplay.out")'"
[[ $(wc -l <"$work/nodisplay.err") == 1 ]] && grep -q "^solberiantus: no graphical display.*'solberiantus --help'" "$work/nodisplay.err" ||
  fail "without a display the launcher said '$(cat "$work/nodisplay.err")'"
[[ ! -e $bare_home/.local ]] || fail "without a display the launcher made the user's folder"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$bare_home" "$launcher" --version >"$work/version.out" 2>&1 || status=$?
((status == 0)) && grep -q '[0-9]' "$work/version.out" ||
  fail "without a display 'solberiantus --version' ended with $status: '$(cat "$work/version.out")'"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$bare_home" "$launcher" --help >"$work/help.out" 2>&1 || status=$?
((status == 0)) && grep -q 'upcoming' "$work/help.out" ||
  fail "without a display 'solberiantus --help' ended with $status: '$(head -n 3 "$work/help.out")'"

# The companion's export through the installed launcher, from the user's default list of
# one record written byte by byte: "Jan", "Lis", no nickname, 15 January 1980.
export_home="$work/export home"
mkdir -p "$export_home/.local/share/solberiantus"
{ printf '\003Jan'; head -c 252 /dev/zero; printf '\003Lis'; head -c 252 /dev/zero; head -c 256 /dev/zero
  printf '\017\000\001\000\274\007'; } >"$export_home/.local/share/solberiantus/urodziny.dat"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$export_home" "$launcher" export --format csv \
  >"$work/export.csv" 2>"$work/export.err" || status=$?
printf 'First Name,Last Name,Nickname,Birthday\r\nJan,Lis,,1980-01-15\r\n' >"$work/export.expected"
((status == 0)) && cmp -s "$work/export.csv" "$work/export.expected" ||
  fail "'solberiantus export --format csv' ended with $status: '$(cat "$work/export.err")'"

# And import through it: one vCard appended to that list, its record written byte by byte
# here: "Ewa", "Nowak", no nickname, 15 March, year unknown.
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nowak;Ewa;;;\r\nBDAY:--0315\r\nEND:VCARD\r\n' >"$work/in.vcf"
cp "$export_home/.local/share/solberiantus/urodziny.dat" "$work/import.expected"
{ printf '\003Ewa'; head -c 252 /dev/zero; printf '\005Nowak'; head -c 250 /dev/zero; head -c 256 /dev/zero
  printf '\017\000\003\000\000\000'; } >>"$work/import.expected"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$export_home" "$launcher" import "$work/in.vcf" \
  >"$work/import.out" 2>"$work/import.err" || status=$?
((status == 0)) && cmp -s "$export_home/.local/share/solberiantus/urodziny.dat" "$work/import.expected" ||
  fail "'solberiantus import' ended with $status: '$(cat "$work/import.err")'"

# ---- the program alone never creates the list: "Pokaz urodziny" ends with error 2.
window=$prefix/libexec/solberiantus/solberiantus
make_folder "$work/bare"
start_window "$work/bare"
send enter
wait_exit 10
((status == 2)) || fail "without a list the program ended with $status, not 2"
grep -q '^Runtime error 002 at ' "$work/bare/window.out" || fail "without a list the program said '$(cat "$work/bare/window.out")'"
[[ ! -e $work/bare/urodziny.dat ]] || fail "the program created the list"
note "PASS"
