#!/bin/bash
# The tags check: the tree as it stands passes, and in small trees of their own a tag the
# README lacks, a row no code has, and the old loose forms each fail, naming what differs.
#   tags.sh SOURCE_DIR
SOURCE_DIR=$1
CHECK=$SOURCE_DIR/tools/check-tags
source "$(dirname "$0")/planted.bash"
expect_source_passes

readme_head='| tag | where | what |
|---|---|---|'
# name @ the line in calendar/a.cpp @ the README's row (or none) @ expected: pass or a text of the output
cases=(
  "listed@  x = 1;  // Kept on purpose: the old sum.@| Kept on purpose | \`calendar/a.cpp\` | the old sum. |@pass"
  "a mended fault listed@  // Mended: no overflow (it wrapped).@| Mended | \`calendar/a.cpp\` | no overflow (it wrapped). |@pass"
  "a pipe in the text@  // Mended: a | b.@| Mended | \`calendar/a.cpp\` | a \\| b. |@pass"
  "not listed@  // Kept on purpose: the old sum.@@README.md lacks the row for: Kept on purpose|calendar/a.cpp|the old sum."
  "listed with other words@  // Kept on purpose: the old sum.@| Kept on purpose | \`calendar/a.cpp\` | the old sums. |@README.md has a row that no code has"
  "listed under another file@  // Mended: no overflow.@| Mended | \`calendar/b.cpp\` | no overflow. |@README.md lacks the row for: Mended|calendar/a.cpp|no overflow."
  "a row left over@  x = 1;@| Mended | \`calendar/a.cpp\` | gone. |@README.md has a row that no code has: Mended|calendar/a.cpp|gone."
  "a tag over two lines@  // Mended: no overflow, which@| Mended | \`calendar/a.cpp\` | no overflow, which |@is not one line ending in a full stop"
  "the old lower-case form@  // kept on purpose: the old sum.@@calendar/a.cpp:2: write the tag as"
  "the old mended-fault form@  // mended fault: no overflow@@calendar/a.cpp:2: write the tag as"
)
for row in "${cases[@]}"; do
  IFS='@' read -r name line readme_row expected <<<"$row"
  new_tree
  mkdir -p "$tree/calendar"
  printf '// planted\n%s\n' "$line" >"$tree/calendar/a.cpp"
  printf '# planted\n\n%s\n%s\n' "$readme_head" "$readme_row" >"$tree/README.md"
  expect_outcome "$name" "$expected"
done
finish
