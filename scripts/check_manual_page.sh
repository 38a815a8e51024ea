#!/usr/bin/env bash
# Checks the manual page against the program it describes:
#   scripts/check_manual_page.sh MANUAL_PAGE PROGRAM
# it renders without a warning, names the program's version, and describes
# every test that the program's --help lists (a test added to the program
# needs its entry under TESTS).
set -euo pipefail
page=$1 program=$2
fail() {
  echo "check_manual_page: $*" >&2
  exit 1
}
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
text=$(MANWIDTH=200 man -l "$page" 2>/dev/null)
version=$("$program" --version)
grep -qF "$version" <<<"$text" || fail "$page does not name $version"
tests=$("$program" --help | sed -n 's/^ *TEST  *one of: //p' | tr -d ',')
[ -n "$tests" ] || fail "$program --help lists no test"
section=$(sed -n '/^TESTS$/,/^[A-Z]/p' <<<"$text")
for test in $tests; do
  grep -qE "^ {7}$test( |\$)" <<<"$section" || fail "$page has no entry for the test $test under TESTS"
done
echo "check_manual_page: renders cleanly, names $version and every test"
