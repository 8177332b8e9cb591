# What the checks' tests share: the check run on the source tree, and each case run on a
# small tree of its own with one file planted, its outcome compared with what is expected.
#   source this with CHECK set to the check's program (tools/check-*) and SOURCE_DIR given
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The check on the real tree must pass.
expect_source_passes() {
  local out
  out=$("$CHECK" "$SOURCE_DIR" 2>&1) || fail "the source tree does not pass $(basename "$CHECK"):"$'\n'"$out"
}

# A new empty tree for the next case.
new_tree() {
  rm -rf "$tree"
  mkdir -p "$tree"
}

# NAME EXPECTED: the check on the tree passes (EXPECTED "pass") or fails with EXPECTED in
# its output.
expect_outcome() {
  local name=$1 expected=$2 out status
  out=$("$CHECK" "$tree" 2>&1)
  status=$?
  if [[ $expected == pass ]]; then
    ((status == 0)) || fail "$name: reported: $out"
  else
    ((status == 1)) || fail "$name: status $status, not 1"
    [[ $out == *"$expected"* ]] || fail "$name: output lacks '$expected': $out"
  fi
}

finish() {
  ((failures == 0)) && echo "$(basename "$CHECK"): all cases pass"
  exit $((failures > 0))
}
