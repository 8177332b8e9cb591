#!/bin/bash
# The message catalogues: po/pl.po and po/en.po pass msgfmt --check (their headers, their
# plural forms, every translation's printf directives the same as its message's), and
# each holds a translation, neither fuzzy nor empty, of every message that the sources
# mark (the template xgettext made of them in the build, po/solberiantus.pot).
# Usage: bash catalogues.sh CLI RUNNER SOURCE-DIR BUILD-DIR
set -euo pipefail
source=$3
build=$4
template=$build/po/solberiantus.pot
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

[[ -s $template ]] || { echo "FAIL: no template $template: build first" >&2; exit 1; }
# The template is made of the sources: one older than a source of cli/ is out of date.
newer=$(find "$source/cli" \( -name '*.cpp' -o -name '*.h' \) -newer "$template" | head -n 3)
[[ -z $newer ]] || fail "the template is older than $newer: build again"

for language in pl en; do
  catalogue=$source/po/$language.po
  msgfmt --check --output-file=/dev/null "$catalogue" 2>"$build/po/$language.check" ||
    fail "msgfmt --check $language.po: $(cat "$build/po/$language.check")"
  # msgcmp takes a fuzzy or empty translation as missing
  msgcmp "$catalogue" "$template" 2>"$build/po/$language.missing" ||
    fail "$language.po lacks messages of the sources: $(head -n 20 "$build/po/$language.missing")"
done

# The Polish plural forms are the three that Polish uses.
grep -q '^"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\\n"$' \
  "$source/po/pl.po" || fail "pl.po does not give the Polish plural forms"
grep -q '^"Plural-Forms: nplurals=2; plural=(n != 1);\\n"$' "$source/po/en.po" ||
  fail "en.po does not give the English plural forms"
((failed == 0)) && echo "catalogues: PASS"
exit "$failed"
