#!/usr/bin/env bash
# The installed programs on a small board: `cmake --install` into a temporary DESTDIR, a
# board whose velmoro.cfg names the installed tools directory and whose own adapters.ini
# names its mail directory, and a run of the installed velmoro on two uploads.
# Usage: install_board.sh BUILD_DIR
set -u
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
for tool in zip unzip clamscan; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dest=$scratch/dest
failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }

DESTDIR=$dest cmake --install "$build" --prefix /usr >"$scratch/install.txt" 2>&1 ||
  { cat "$scratch/install.txt"; exit 1; }
usr=$dest/usr
tools=$usr/lib/velmoro/tools
for file in bin/velmoro bin/velsetup bin/velswap bin/velcheck bin/velmoro-uplist lib/velmoro/tools/velmoro-adapters \
    share/doc/velmoro/examples/REJECT.DAT share/doc/velmoro/examples/COMPRESS.DAT \
    share/doc/velmoro/examples/REMOVE.DAT share/doc/velmoro/examples/COMMENT.DAT \
    share/doc/velmoro/examples/logrotate.velmoro share/doc/velmoro/copyright share/doc/velmoro/changelog.gz \
    share/doc/velmoro/README.md share/doc/velmoro/HACKING.md share/doc/velmoro/doc/operator.md \
    share/doc/velmoro/doc/adapters.md share/doc/velmoro/bench/README.md \
    share/man/man1/velmoro.1.gz share/man/man1/velsetup.1.gz share/man/man1/velswap.1.gz \
    share/man/man1/velcheck.1.gz share/man/man1/velmoro-uplist.1.gz share/man/man7/velmoro-adapters.7.gz; do
  [ -f "$usr/$file" ] || fail "installed: $file"
done
# The system's settings beside usr/, every line of them a comment.
[ -f "$dest/etc/velmoro/adapters.ini" ] || fail "installed: /etc/velmoro/adapters.ini"
[ -z "$(grep -v -e '^#' -e '^$' "$dest/etc/velmoro/adapters.ini")" ] || fail "every setting of /etc/velmoro/adapters.ini commented"
[ ! -e "$tools/adapters.ini" ] || fail "no second settings file beside the adapters"
adapters=$(cd "$tools" && ls *.exe | tr '\n' ' ')
[ "$adapters" = "$(cd "$build/tools" && ls *.exe | tr '\n' ' ')" ] || fail "every adapter installed: $adapters"
# One program: each DOS name is a relative link to it.
for adapter in "$tools"/*.exe; do
  [ "$(readlink "$adapter")" = velmoro-adapters ] || fail "$(basename "$adapter") leads to velmoro-adapters"
done
[ -z "$(ls "$usr/bin" | grep -v -x -e velmoro -e velsetup -e velswap -e velcheck -e velmoro-uplist)" ] || fail "only the programs in bin/"

# The board, laid out as the operator's guide's "Setting up a board" says, with the examples' lists.
board=$scratch/board
mkdir -p "$board/UPLOADS" "$board/FAILED" "$board/clamav"
cp "$usr"/share/doc/velmoro/examples/*.DAT "$root/demo/board/DEMOBBS.TXT" "$board/"
ln -s "$usr/bin/velswap" "$board/velswap.exe"
sed -e "s|@BOARD@|$board|g" -e "s|@TOOLS@|$tools/|g" "$root/demo/board/velmoro.cfg.in" |
  sed 's/$/\r/' >"$board/velmoro.cfg"
cat >"$board/adapters.ini" <<INI
mail_dir = letters
clamav_database = $board/clamav
clamd_socket =
INI
echo "44d88612fea8a8f36de82e1278abb02f:68:Eicar-Test-Signature" >"$board/clamav/demo.hdb"
printf 'DEMO CALLER|20|20\nSYSOP|100|100\n' >"$board/users.txt"
(
  cd "$scratch"
  printf 'MZ a program' >PROGRAM.EXE
  printf 'Visit the Other BBS!\r\n' >OTHERBBS.TXT
  zip -q -j "$board/UPLOADS/GOOD.ZIP" PROGRAM.EXE OTHERBBS.TXT
  printf '%s' 'X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*' >EICAR.COM
  zip -q -j "$board/UPLOADS/FREEGAME.ZIP" EICAR.COM
)
"$usr/bin/velmoro-uplist" create "$board" || fail "velmoro-uplist creates UPLIST.BBS"
[ "$(od -An -tx1 "$board/UPLIST.BBS" | tr -d ' ')" = 000000 ] || fail "an empty UPLIST.BBS"
"$usr/bin/velmoro-uplist" create "$board" 2>/dev/null && fail "velmoro-uplist refuses to create it again"
"$build/demo/make_sample" uplist "$board/UPLIST.BBS" "GOOD.ZIP=Good" "FREEGAME.ZIP=Free game"

status=0
(cd "$board" && "$usr/bin/velmoro" N "$board/UPLOADS" DEMO_CALLER) >"$scratch/out.txt" 2>&1 </dev/null || status=$?
[ "$status" = 0 ] || fail "velmoro ends with 0, not $status"
verdict() { grep -a -A1 "uploaded the file $1" "$board/velmoro.log" | tail -1 | tr -d '\r'; }
[ "$(verdict GOOD.ZIP)" = "   Integrity-OK       Virus test-OK       Conversion-OK       Final-OK" ] ||
  fail "GOOD.ZIP passes: $(verdict GOOD.ZIP)"
[ "$(verdict FREEGAME.ZIP)" = "   Integrity-OK       Virus test-FAIL     Conversion-SKIPPED  Final-MOVED" ] ||
  fail "the installed scanner finds the virus: $(verdict FREEGAME.ZIP)"
unzip -l "$board/UPLOADS/GOOD.ZIP" 2>/dev/null | grep -q DEMOBBS.TXT || fail "the advert is added by the installed PKZIP"
! unzip -l "$board/UPLOADS/GOOD.ZIP" 2>/dev/null | grep -q OTHERBBS || fail "the example REMOVE.DAT removes OTHERBBS.TXT"
# The board's own adapters.ini named the mail directory (the default would be mail/).
mails=$(find "$board/letters/SYSOP/new" -type f 2>/dev/null | wc -l)
[ "$mails" = 2 ] || fail "the board's adapters.ini is read: $mails mails in letters/"
[ ! -e "$board/mail" ] || fail "no mail in the default directory"
subjects=$(grep -h '^Subject: ' "$board"/letters/SYSOP/new/* 2>/dev/null | sort | tr '\n' '|')
[ "$subjects" = "Subject: Upload report: FREEGAME.ZIP moved|Subject: Upload report: GOOD.ZIP passed|" ] ||
  fail "each mail's subject names its upload and verdict: $subjects"
"$usr/bin/velmoro-uplist" list "$board" | grep -q '^GOOD.ZIP ' || fail "velmoro-uplist lists the records"
grep -qx "DEMO CALLER|1|1" "$board/users.txt" || fail "the caller's access is lowered"

if [ "$failures" != 0 ]; then
  echo "--- velmoro's output"; cat "$scratch/out.txt"
  echo "--- velmoro.log"; cat "$board/velmoro.log" 2>/dev/null
  exit 1
fi
echo "installed board: all checks passed"
