#!/bin/bash
# The format check: every tracked C and C++ source and header (not the fuzz targets' corpus)
# is as clang-format makes it with the tree's .clang-format. The tree as it stands passes;
# in small trees of their own, a file off the style fails, named with its first line that
# differs, and the corpus is left alone.
#   format.sh SOURCE_DIR
SOURCE_DIR=$(cd "$1" && pwd)
CHECK=format_check
source "$(dirname "$0")/planted.bash"

command -v clang-format >/dev/null || {
  echo "FAIL: no clang-format (the Debian package clang-format; tools/install-packages tests)"
  exit 1
}

# ROOT: each file that clang-format would change, as "file:line: ..."; fails when there is
# any, or when there is no file to look at.
format_check() {
  local root=$1 list=$work/files out
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z -- '*.cpp' '*.h' '*.c' ':!:tests/fuzz/corpus/**' >"$list"
  else  # an unpacked source tarball: every source but the build folders'
    (cd "$root" && find . \( -path ./tests/fuzz/corpus -o -name 'build*' \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -printf '%P\0') >"$list"
  fi
  [[ -s $list ]] || {
    echo "$root: no C or C++ file to look at"
    return 1
  }
  # shellcheck disable=SC2016 # expanded by the inner shell
  out=$(cd "$root" && xargs -0 -n 16 -P "$(nproc)" bash -c '
    for file; do
      [[ -f $file ]] || continue  # removed in the working tree, not yet in the index
      clang-format --style=file --dry-run --Werror "$file" 2>&1 | head -n 1 |
        sed -nE "s/^([^ ]+:[0-9]+):[0-9]+: .*/\1: not as clang-format makes it (clang-format -i FILE)/p"
    done' _ <"$list")
  [[ -z $out ]] || {
    sort <<<"$out"
    return 1
  }
}

expect_source_passes

# name | file planted | its text | expected: pass, or the file and line named
formatted='int One() { return 1; }'
cases=(
  "a formatted source|app/good.cpp|$formatted|pass"
  "a source off the style|store/bad.cpp|int  One( ){return 1;}|store/bad.cpp:1: not as clang-format"
  "a header off the style|cli/bad.h|// planted\ninline int One( ) {return 1;}|cli/bad.h:2: not as clang-format"
  "a C file off the style|tools/bad.c|int One( void ) {return 1;}|tools/bad.c:1: not as clang-format"
  "the fuzz corpus is left alone|tests/fuzz/corpus/x/seed.c|int  One( ){return 1;}|pass"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name file text expected <<<"$row"
  new_tree
  mkdir -p "$tree/app" "$tree/$(dirname "$file")"
  cp "$SOURCE_DIR/.clang-format" "$tree/"
  echo "$formatted" >"$tree/app/clean.cpp"
  printf '%b\n' "$text" >"$tree/$file"
  git -C "$tree" init -q
  git -C "$tree" add .
  expect_outcome "$name" "$expected"
done
finish
