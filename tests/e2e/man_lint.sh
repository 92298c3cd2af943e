#!/usr/bin/env bash
# The man pages: mandoc's lint finds nothing in any of them (style level included), each
# has examples, and all carry one and the same date.
# Usage: man_lint.sh MAN_DIR
set -u
dir=$1
command -v mandoc >/dev/null || { echo "mandoc is not installed"; exit 77; }
failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
dates=""
for page in "$dir"/*.[1-8]; do
  report=$(mandoc -Tlint -W style "$page" 2>&1)
  [ -z "$report" ] || fail "mandoc -Tlint $page:"$'\n'"$report"
  grep -q '^\.SH EXAMPLES' "$page" || fail "$page has no EXAMPLES section"
  dates+=$(sed -n '1s/^\.TH [^ ]* [0-9] "\([^"]*\)".*/\1/p' "$page")$'\n'
done
[ "$(sort -u <<<"$dates" | grep -c .)" = 1 ] || fail "the pages' dates differ:"$'\n'"$dates"
[ "$failures" = 0 ] && echo "man pages clean"
exit $((failures > 0))
