#!/bin/bash
# Shell completion, installed into a temporary prefix and loaded the way each shell finds
# it there (bash-completion from beside the command on PATH, zsh from its fpath's
# vendor-completions, fish from vendor_completions.d under XDG_DATA_DIRS), in real
# interactive shells in tmux, with real Tab key presses: a command is completed, then an
# option, then the option's values are offered; the values are the command's own (import
# reads no ics); autostart offers on and off.
# Usage: bash completion.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
socket=$work/tmux.socket
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "completion: FAIL: $*" >&2
  exit 1
}
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(cat "$work/install.log")"

# Each shell with nothing of the user's: its own start-up file, a plain prompt.
mkdir -p "$work/home" "$work/config" "$work/zsh"
printf '%s\n' "PS1='READY> '" '. /usr/share/bash-completion/bash_completion' >"$work/bashrc"
printf '%s\n' "PS1='READY> '" "fpath=('$prefix/share/zsh/vendor-completions' \$fpath)" \
  'autoload -Uz compinit' 'compinit -u -D' >"$work/zsh/.zshrc"
mkdir -p "$work/config/fish"
printf '%s\n' 'function fish_prompt; echo -n "READY> "; end' 'set -g fish_greeting' \
  'set -g fish_autosuggestion_enabled 0' >"$work/config/fish/config.fish"
declare -A start=(
  [bash]="bash --rcfile '$work/bashrc' -i"
  [zsh]="ZDOTDIR='$work/zsh' zsh -d -i"
  [fish]="fish"
)

# screen: what the shell's pane shows now. (Looked at as a whole, grep -q <<<"$(screen)": in
# "screen | grep -q" under pipefail, a tmux still writing when grep has gone fails the check.)
screen() { tmux -S "$socket" capture-pane -p -t shell; }

# await NAME WHAT PATTERN: waits until the pane has a line matching PATTERN (an extended
# regular expression).
await() {
  local _
  for _ in $(seq 600); do
    grep -qE "$3" <<<"$(screen)" && return 0
    sleep 0.1
  done
  fail "$1: $2: the pane never showed /$3/: $(screen)"
}

# offers SHELL TYPED PATTERN: in a fresh SHELL, TYPED with a Tab for each \t in it; the
# pane then shows PATTERN.
offers() {
  local shell=$1 typed=$2 pattern=$3 piece
  tmux -S "$socket" kill-session -t shell 2>/dev/null || true
  tmux -S "$socket" new-session -d -s shell -x 120 -y 30 \
    "env -i HOME='$work/home' TERM=xterm-256color PATH='$prefix/bin:/usr/bin:/bin' \
       XDG_DATA_DIRS='$prefix/share:/usr/share' XDG_CONFIG_HOME='$work/config' ${start[$shell]}"
  await "$shell" "start" '^READY>$'
  while [[ -n $typed ]]; do
    piece=${typed%%$'\t'*}
    [[ -z $piece ]] || tmux -S "$socket" send-keys -t shell -l -- "$piece"
    [[ $typed == *$'\t'* ]] || break
    typed=${typed#*$'\t'}
    tmux -S "$socket" send-keys -t shell Tab  # (the shell takes its input in order)
  done
  await "$shell" "'${2//$'\t'/<Tab>}'" "$pattern"
}

for shell in bash zsh fish; do
  # the command, then its option, then the option's values
  offers "$shell" $'solberiantus exp\t--for\t' '^READY> solberiantus export --format'
  offers "$shell" $'solberiantus export --format \t\t' '(^|[^a-z])csv([^a-z].*|)$'
  for value in ics vcf; do
    grep -qE "(^|[^a-z])$value([^a-z]|$)" <<<"$(screen)" || fail "$shell: export --format offers no $value: $(screen)"
  done
  offers "$shell" $'solberiantus import --format \t\t' '(^|[^a-z])csv([^a-z].*|)$'
  grep -qE '(^|[^a-z])vcf([^a-z]|$)' <<<"$(screen)" || fail "$shell: import --format offers no vcf: $(screen)"
  ! grep -qE '(^|[^a-z])ics([^a-z]|$)' <<<"$(screen)" || fail "$shell: import --format offers ics: $(screen)"
  offers "$shell" $'solberiantus autostart o\t\t' '(^|[^a-z])off([^a-z].*|)$'
  grep -qE '(^|[^a-z])on([^a-z]|$)' <<<"$(screen)" || fail "$shell: autostart offers no on: $(screen)"
  offers "$shell" $'solberiantus sync --all\t' '^READY> solberiantus sync --allow-deletes'
  echo "completion: $shell: PASS"
done
