#!/bin/bash
# remind with a real notification daemon: dunst on a session bus and an Xvfb of this
# test's own. What dunst received (dunstctl history) must be one notification from
# SOLBERIANTUS with the summary "Urodziny", the lines of the days due, names escaped
# for its markup, and the installed icon; nothing due sends nothing. In a tmux terminal
# the lines are printed as well. Without any bus, or with a bus and no server, the lines
# are printed and the status is 0.
# Usage: bash cli_remind.sh CLI RUNNER SOURCE-DIR BUILD-DIR
set -euo pipefail
cli=$1
source=$3
build=$4
# The reminder's words in Polish, from the locale compiled into the build.
export LANG=pl_PL.UTF-8 LOCPATH=$build/test-locales
unset LANGUAGE LC_ALL LC_MESSAGES

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# ---- inside the session bus: the daemon, the display, the notifications
if [[ ${SOL_REMIND_INSIDE:-} == 1 ]]; then
  work=$SOL_REMIND_WORK
  pids=()
  trap 'tmux -L "$tmux_socket" kill-server 2>/dev/null || true; for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
  tmux_socket=sol-remind-$$

  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids+=($!)
  deadline=$((SECONDS + 60))
  until [[ -s $work/display ]] || ((SECONDS >= deadline)); do sleep 0.05; done
  [[ -s $work/display ]] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"

  # markup = full, as Debian's dunstrc has it: the server then reads markup in the body
  cat >"$work/dunstrc" <<EOF
[global]
    icon_path = $work/icons/hicolor/48x48/apps
    markup = full
    history_length = 100
EOF
  dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
  pids+=($!)
  deadline=$((SECONDS + 60))
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q 'boolean true'; do
    ((SECONDS < deadline)) || fail "dunst did not take the notifications' name on the bus: $(cat "$work/dunst.log")"
    sleep 0.05
  done

  # history FILE: what dunst has received, as lines "appname|summary|icon|body" with the
  # body's markup read back as text (its line breaks as \n).
  history() {
    dunstctl close-all
    dunstctl history | python3 -c '
import html, json, sys
items = json.load(sys.stdin)["data"][0]
for item in sorted(items, key=lambda i: i["id"]["data"]):
    body = item["body"]["data"]
    assert "<" not in body and "\"" not in body, "markup left unescaped: " + body
    print("|".join([item["appname"]["data"], item["summary"]["data"],
                    item["icon_path"]["data"], html.unescape(body).replace("\n", "\\n")]))
' >"$1"
  }

  status=0
  "$cli" remind --file "$work/due.dat" --date 2024-06-01 >"$work/out" 2>"$work/err" || status=$?
  ((status == 0)) || fail "remind ended with $status: $(cat "$work/err")"
  [[ ! -s $work/out && ! -s $work/err ]] || fail "remind wrote when not on a terminal: $(cat "$work/out" "$work/err")"
  history "$work/history1"
  expected="SOLBERIANTUS|Urodziny|$work/icons/hicolor/48x48/apps/solberiantus.png|"
  expected+='dziś          Jan "Janek" Kowalski, kończy 40 lat\n'
  expected+='jutro         <b>Ala</b> & Co '$'\xEF\xBF\xBD''[31mŁódź, kończy 22 lata\n'
  expected+='piątek 07.06  Ewa Nowak'
  [[ $(cat "$work/history1") == "$expected" ]] ||
    fail "dunst received:"$'\n'"$(cat "$work/history1")"$'\n'"instead of:"$'\n'"$expected"

  # nothing due in the default 7 days (the next birthday is in 8): nothing sent
  "$cli" remind --file "$work/later.dat" --date 2024-06-01 >"$work/out" 2>"$work/err" ||
    fail "remind with nothing due ended with $?"
  [[ ! -s $work/out && ! -s $work/err ]] || fail "remind with nothing due wrote: $(cat "$work/out" "$work/err")"
  history "$work/history2"
  cmp -s "$work/history1" "$work/history2" || fail "a notification with nothing due: $(cat "$work/history2")"

  # on a terminal: the notification, and the lines printed too (today's in bold)
  tmux -L "$tmux_socket" -f /dev/null new-session -d -x 100 -y 20 \
    "'$cli' remind --file '$work/due.dat' --date 2024-06-01 --days 1; echo \"status \$?\"; exec sleep 600"
  deadline=$((SECONDS + 60))
  until tmux -L "$tmux_socket" capture-pane -p -e >"$work/pane" && grep -q '^status' "$work/pane"; do
    ((SECONDS < deadline)) || break
    sleep 0.05
  done
  grep -qx 'status 0' "$work/pane" || fail "remind on a terminal: $(cat "$work/pane")"
  grep -q $'^\e\\[1mdziś   Jan "Janek" Kowalski, kończy 40 lat' "$work/pane" ||
    fail "today's line is not in bold on the terminal: $(cat -v "$work/pane")"
  tomorrow=$(grep jutro "$work/pane")
  [[ $tomorrow != *$'\e[1m'* && $(sed 's/\x1b\[[0-9;]*m//g' <<<"$tomorrow") == 'jutro  <b>Ala</b> & Co'* ]] ||
    fail "tomorrow's line is not printed plain: $(cat -v "$work/pane")"
  history "$work/history3"
  [[ $(wc -l <"$work/history3") == 2 ]] || fail "the terminal's remind sent no notification"
  exit 0
fi

# ---- outside: the lists, then the session, then the cases without a server
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/icons/hicolor/48x48/apps"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$build/packaging/icons/48/solberiantus.png" "$work/icons/hicolor/48x48/apps/solberiantus.png"

# record FIRST LAST NICK DAY MONTH YEAR: 774 bytes, the names as the bytes given (\xNN)
record() {
  python3 -c '
import struct, sys
out = b""
for text in sys.argv[1:4]:
    raw = text.encode("latin-1").decode("unicode_escape").encode("latin-1")
    out += bytes([len(raw)]) + raw + bytes(255 - len(raw))
out += struct.pack("<HHH", *map(int, sys.argv[4:7]))
sys.stdout.buffer.write(out)' "$@"
}
{
  record Jan Kowalski Janek 1 6 1984
  record '<b>Ala</b> & Co' '\x1b[31m\xa3\xf3d\xbc' '' 2 6 2002
  record Ewa Nowak '' 7 6 0
  record Far Away '' 9 6 1990
} >"$work/due.dat"
record Far Away '' 9 6 1990 >"$work/later.dat"

SOL_REMIND_INSIDE=1 SOL_REMIND_WORK=$work timeout 120 dbus-run-session -- bash "$0" "$@" 2>"$work/session.log" ||
  fail "in the session: $(grep -v 'fd limit' "$work/session.log")"

# no_server LABEL ENV...: remind prints the lines, one line on standard error, status 0
no_server() {
  local label=$1
  shift
  local status=0
  env "$@" timeout 60 "$cli" remind --file "$work/due.dat" --date 2024-06-01 >"$work/out" 2>"$work/err" || status=$?
  ((status == 0)) || fail "$label: status $status"
  printf '%s\n' 'dziś          Jan "Janek" Kowalski, kończy 40 lat' \
    'jutro         <b>Ala</b> & Co '$'\xEF\xBF\xBD''[31mŁódź, kończy 22 lata' 'piątek 07.06  Ewa Nowak' >"$work/expected"
  cmp -s "$work/out" "$work/expected" || fail "$label: printed $(cat "$work/out")"
  [[ $(wc -l <"$work/err") == 1 ]] && grep -q 'brak powiadomienia' "$work/err" || fail "$label: said $(cat "$work/err")"
}
no_server "no session bus" -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS
no_server "a bus address that leads nowhere" -u DISPLAY DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
# a bus with no server: activating the installed dunst fails without a display
timeout 60 dbus-run-session -- env -u DISPLAY bash -c '
  "$0" remind --file "$1/due.dat" --date 2024-06-01 >"$1/out" 2>"$1/err"' "$cli" "$work" 2>/dev/null ||
  fail "a bus without a server: status $?"
cmp -s "$work/out" "$work/expected" || fail "a bus without a server: printed $(cat "$work/out")"
echo "ok"
