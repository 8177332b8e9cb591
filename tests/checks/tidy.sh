#!/bin/bash
# The static analysis: clang-tidy with the tree's .clang-tidy over every source of the
# program's own folders that the build compiles (its compile_commands.json; not tests/,
# bench/ or tools/), one process a source, as many at once as there are cores. The tree as it
# stands has no finding; in small trees of their own, each kind of finding fails, named by
# file, line and check, and a clean file passes.
#   tidy.sh SOURCE_DIR BUILD_DIR
SOURCE_DIR=$(cd "$1" && pwd)
BUILD_DIR=$(cd "$2" && pwd)
CHECK=tidy_check
source "$(dirname "$0")/planted.bash"
set -o pipefail
shopt -s extglob

command -v clang-tidy >/dev/null || {
  echo "FAIL: no clang-tidy (the Debian package clang-tidy; tools/install-packages tests)"
  exit 1
}

# The folders whose sources are the program's own.
product='^(app|calendar|cli|fileio|platform|record|screen|store)/'

# Prints the findings of clang-tidy over the product's sources of the tree ROOT as compiled
# in BUILD, one a line: "file:line: check: message", the file relative to ROOT (a header
# reached through the build's per-folder links too), each once however many sources include
# it. A clang-tidy that fails without a finding is a finding of its own.
findings() {
  local root=$1 build=$2 out
  out=$(mktemp -d "$work/run.XXXXXX")
  [[ -f $build/compile_commands.json ]] || {
    echo "$build/compile_commands.json:0: no-database: missing (CMAKE_EXPORT_COMPILE_COMMANDS)"
    return
  }
  python3 - "$root" "$build/compile_commands.json" "$product" <<'EOF' >"$out/files"
import json, os, re, sys
root, database, product = sys.argv[1], sys.argv[2], re.compile(sys.argv[3])
seen = set()
for entry in json.load(open(database)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if product.match(os.path.relpath(path, root)) and path not in seen:
        seen.add(path)
        sys.stdout.write(path + "\0")
EOF
  [[ -s $out/files ]] || {
    echo "$build/compile_commands.json:0: no-sources: it names none of the program's sources"
    return
  }
  # shellcheck disable=SC2016 # expanded by the inner shell
  xargs -0 -n 1 -P "$(nproc)" bash -c '
    log=$(mktemp "$0/log.XXXXXX")
    status=0
    clang-tidy -p "$1" --config-file="$2/.clang-tidy" --quiet \
      --extra-arg=-Wno-unknown-warning-option "$3" >"$log" 2>&1 || status=$?
    echo "$status $3" >"$0/end.${log##*.}"' "$out" "$build" "$root" <"$out/files"
  local log status file
  for log in "$out"/log.*; do
    read -r status file <"$out/end.${log##*.}"
    if ((status != 0)) &&
      ! grep -qE '^[^ ]+:[0-9]+:[0-9]+: (warning|error): .*\[[a-z0-9.,-]+\]$' "$log"; then
      echo "$file:0: clang-tidy-failed: status $status: $(head -n 3 "$log" | tr '\n' ' ')"
    fi
    sed -nE 's/^([^ ]+:[0-9]+):[0-9]+: (warning|error): (.*) \[([a-z0-9.,-]+)\]$/\1: \4: \3/p' "$log"
  done | sed -E "s#^$build/headers/[^/]+/##; s#^$root/##" | sort -u
}

# ROOT: its findings; fails when there is any. The source tree is compiled in BUILD_DIR,
# a planted tree in its own build/.
tidy_check() {
  local root=$1 build=$1/build line left=0
  [[ $root == "$SOURCE_DIR" ]] && build=$BUILD_DIR
  while IFS= read -r line; do
    [[ -n $line ]] || continue
    echo "$line"
    left=1
  done < <(findings "$root" "$build")
  return $left
}

expect_source_passes

# A planted tree: the tree's .clang-tidy, a clean source, the planted files, and a
# compile_commands.json of its own that compiles every source of the tree.
plant_tree() {
  new_tree
  mkdir -p "$tree/app" "$tree/build"
  cp "$SOURCE_DIR/.clang-tidy" "$tree/"
  echo 'int One() { return 1; }' >"$tree/app/clean.cpp"
  local file
  for file in "$@"; do
    mkdir -p "$tree/$(dirname "${file%%=*}")"
    printf '%b\n' "${file#*=}" >"$tree/${file%%=*}"
  done
  python3 - "$tree" <<'EOF' >"$tree/build/compile_commands.json"
import glob, json, sys
tree = sys.argv[1]
print(json.dumps([{"directory": tree + "/build", "file": source,
                   "command": "c++ -std=c++20 -Wall -Wextra -I" + tree + " -c " + source}
                  for source in glob.glob(tree + "/**/*.cpp", recursive=True)]))
EOF
}

sizeof_sizeof='#include <cstddef>\ninline std::size_t Size() { return sizeof(sizeof(int)); }'
same_branches='int Sign(int x) {\n  if (x > 0) return 1;\n  else return 1;\n}'
# name | files planted, each FILE=TEXT (\n for a new line), split by ^ | expected: pass, or
# the finding's file:line: check
cases=(
  "a clean source|app/good.cpp=#include <string>\nint Length(const std::string& s) { return static_cast<int>(s.size()); }|pass"
  "a fault|store/bad.cpp=$sizeof_sizeof|store/bad.cpp:2: bugprone-sizeof-expression"
  "a needless copy|cli/bad.cpp=#include <string>\n#include <vector>\nint Total(const std::vector<std::string>& v) {\n  int n = 0;\n  for (std::string s : v) n += static_cast<int>(s.size());\n  return n;\n}|cli/bad.cpp:5: performance-for-range-copy"
  "a header included twice|platform/bad.cpp=#include <cstdint>\n#include <cstdint>\nuint8_t Zero() { return 0; }|platform/bad.cpp:2: readability-duplicate-include"
  "clang's own warning|calendar/bad.cpp=static const int kUnused = 1;|calendar/bad.cpp:1: clang-diagnostic-unused-const-variable"
  "a source that does not compile|record/bad.cpp=int Broken() { return missing; }|record/bad.cpp:1: clang-diagnostic-error"
  "a header, where a source includes it|screen/bad.cpp=#include \"screen/bad.h\"^screen/bad.h=$sizeof_sizeof|screen/bad.h:2: bugprone-sizeof-expression"
  "a test's source is not the program's|tests/bad.cpp=$sizeof_sizeof|pass"
  "the gettext name _|cli/text/good.cpp=#define _(text) text\nconst char* Hello() { return _(\"hello\"); }|pass"
  "branches that repeat each other|cli/formats/vcard_read.cpp=$same_branches|cli/formats/vcard_read.cpp:2: bugprone-branch-clone"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name files expected <<<"$row"
  IFS='^' read -r -a planted <<<"$files"
  plant_tree "${planted[@]}"
  expect_outcome "$name" "$expected"
done

finish
