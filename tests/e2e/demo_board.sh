#!/usr/bin/env bash
# The sample board end to end without a terminal: what each upload became, the log, the
# reports, the upload list, the caller's access and the mails.
# Usage: demo_board.sh BUILD_DIR
set -u
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
for tool in zip unzip arj arc clamscan; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
board=$(mktemp -d)
trap 'rm -rf "$board"' EXIT
SKIP_SETUP=1 BUILD_DIR=$build DEMO_BOARD=$board/run "$root/demo/run.sh" >"$board/out.txt" 2>&1
status=$?
b=$board/run
. "$root/tests/e2e/checks.sh"
same() { [ "$1" = "$2" ] || { echo "  expected [$2]"; echo "       got [$1]"; return 1; }; }
verdict() {  # the verdict line that follows the upload's entry in the log
  grep -a -A1 "uploaded the file $1" "$b/velmoro.log" | tail -1 | tr -d '\r'
}

check "velmoro ends with 0" same "$status" 0
check "what stays in the upload directory" same "$(ls "$b/UPLOADS" | tr '\n' ' ')" \
  "DATA.BIN GAME.ZIP GOOD.ZIP OLDIE.ZIP PHOTO.GIF README.ZIP TOOLS.ZIP "
for failed in BROKEN.ZIP FREEGAME.ZIP TINY.GIF; do
  check "$failed is in the holding directory" test -f "$b/FAILED/$failed"
done
check "the rejected upload is deleted, not held" test ! -e "$b/FAILED/CRACKED.ZIP"
check "the ARJ is converted" same "$(verdict GAME.ARJ)" \
  "   Integrity-OK       Virus test-OK       Conversion-OK       Final-OK"
check "the EICAR upload fails the scan" same "$(verdict FREEGAME.ZIP)" \
  "   Integrity-OK       Virus test-FAIL     Conversion-SKIPPED  Final-MOVED"
check "the damaged ZIP fails its test" same "$(verdict BROKEN.ZIP)" \
  "   Integrity-FAIL     Virus test-SKIPPED  Conversion-SKIPPED  Final-MOVED"
check "the rejected name is deleted" same "$(verdict CRACKED.ZIP)" \
  "   Integrity-FAIL     Virus test-SKIPPED  Conversion-SKIPPED  Final-DELETED"
check "the small GIF fails" same "$(verdict TINY.GIF)" \
  "   Integrity-FAIL     Virus test-SKIPPED  Conversion-SKIPPED  Final-MOVED"
check "the unknown binary is skipped" same "$(verdict DATA.BIN)" \
  "   Integrity-FAIL     Virus test-SKIPPED  Conversion-SKIPPED  Final-SKIPPED"
check "the advert member is removed" bash -c "! unzip -l '$b/UPLOADS/GOOD.ZIP' | grep -q OTHERBBS"
check "the board's advert is added" bash -c "unzip -l '$b/UPLOADS/GOOD.ZIP' | grep -q DEMOBBS.TXT"
check "the comment is replaced" bash -c "unzip -z '$b/UPLOADS/GOOD.ZIP' | grep -q 'Downloaded from the Velmoro demo board.'"
uplist=$("$build/demo/uplist_lister" "$b/UPLIST.BBS")
check "DESC.SDI became the description" grep -q "GOOD.ZIP      A handy program, uploaded to the demo board." <<<"$uplist"
check "the converted record is renamed" grep -q "^GAME.ZIP " <<<"$uplist"
check "the caller's access is lowered" grep -qx "DEMO CALLER|1|1" "$b/users.txt"
mails=$(find "$b/mail/SYSOP/new" -type f | wc -l)
check "one mail a upload" same "$mails" 11
check "a mail reports the virus" grep -rq 'A virus was detected' "$b/mail/SYSOP/new"
check "the mail shows the report without colour codes" grep -rqx '\*\*\*A virus was detected!!!\*\*\*' "$b/mail/SYSOP/new"
check "no colour code is left in a mail" bash -c "! grep -rqE '\\\\(ye|wh|lg|lr|gr|bl|iv|no)' '$b/mail/SYSOP/new'"

if [ "$failures" -ne 0 ]; then
  echo "--- demo output"
  cat "$board/out.txt"
  exit 1
fi
echo "the sample board ran as expected"
