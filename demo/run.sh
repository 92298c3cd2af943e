#!/usr/bin/env bash
# Runs velmoro on the sample board: installs what is missing, builds, lays the board out
# afresh in demo/run with uploads made now by the real tools, runs velmoro (C in a
# terminal, N otherwise), then shows what the operator looks at: the activity log, the
# mailed reports, the upload list, the holding directory and the caller's access.
#   demo/run.sh            the whole demo
#   demo/run.sh --layout   only lay the board out (used by the tests)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
board=${DEMO_BOARD:-$root/demo/run}

# Only what the demo runs: the programs, the adapters and the demo's readers, not the tests.
DEMO_TARGETS=(velmoro velswap adapters make_sample uplist_lister report_viewer)

if [ "${SKIP_SETUP:-}" != 1 ]; then
  "$root/scripts/install-deps.sh"
  echo "Configuring $build ..."
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  echo "Building ${DEMO_TARGETS[*]} ..."
  cmake --build "$build" -j "$(nproc)" --target "${DEMO_TARGETS[@]}"
fi

lay_out_board() {
  rm -rf "$board"
  cp -r "$root/demo/board" "$board"
  mkdir -p "$board/UPLOADS" "$board/FAILED" "$board/clamav" "$board/mail"
  # The board's own adapter settings, read before the file beside the built adapters.
  cat > "$board/adapters.ini" <<INI
mail_dir = $board/mail
user_list = $board/users.txt
clamav_database = $board/clamav
clamd_socket =
INI
  cp "$build/velswap" "$board/velswap.exe"
  sed -e "s|@BOARD@|$board|g" -e "s|@TOOLS@|$build/tools/|g" \
    "$board/velmoro.cfg.in" | sed 's/$/\r/' > "$board/velmoro.cfg"
  rm "$board/velmoro.cfg.in"
  # The demo's virus signatures: EICAR's MD5 and size.
  echo "44d88612fea8a8f36de82e1278abb02f:68:Eicar-Test-Signature" > "$board/clamav/demo.hdb"
  printf 'DEMO CALLER|20|20\nSYSOP|100|100\n' > "$board/users.txt"
  make_uploads
}

make_uploads() {
  local up="$board/UPLOADS" scratch
  scratch=$(mktemp -d)
  (
    cd "$scratch"
    printf 'MZ a program of the demo caller' > PROGRAM.EXE
    printf 'A handy program, uploaded to the demo board.\r\n' > DESC.SDI
    printf 'Visit the Other BBS!\r\n' > OTHERBBS.TXT
    zip -q -j "$up/GOOD.ZIP" PROGRAM.EXE DESC.SDI OTHERBBS.TXT
    printf 'A game in an ARJ archive' > GAME.EXE
    arj a -i -y -e "$up/GAME.ARJ" GAME.EXE >/dev/null
    printf 'An old ARC archive member\r\n' > OLDIE.DOC
    arc a "$up/OLDIE.ARC" OLDIE.DOC >/dev/null 2>&1 </dev/null
    # The EICAR test file, written from its standard string, never kept in the repository.
    printf '%s' 'X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*' > EICAR.COM
    zip -q -j "$up/FREEGAME.ZIP" EICAR.COM
    zip -q -j BROKEN.ZIP PROGRAM.EXE DESC.SDI
    # Damage the member data and its checksum's agreement.
    printf 'XXXXXXXX' | dd of=BROKEN.ZIP bs=1 seek=40 conv=notrunc 2>/dev/null
    cp BROKEN.ZIP "$up/BROKEN.ZIP"
    zip -q -j "$up/CRACKED.ZIP" PROGRAM.EXE
  )
  rm -rf "$scratch"
  "$build/demo/make_sample" lzh "$up/TOOLS.LZH" "TOOL.EXE=A tool in an LZH archive" \
    "TOOL.DOC=How to use the tool."
  "$build/demo/make_sample" gif "$up/TINY.GIF" 32 32 4
  "$build/demo/make_sample" gif "$up/PHOTO.GIF" 320 200 8
  printf 'Read me: the demo board packs plain text files.\r\n' > "$up/README.TXT"
  head -c 600 /dev/urandom > "$up/DATA.BIN"
  "$build/demo/make_sample" uplist "$board/UPLIST.BBS" \
    "GOOD.ZIP=Good program" "GAME.ARJ=A game" "OLDIE.ARC=Old archive" \
    "TOOLS.LZH=Tools" "FREEGAME.ZIP=Free game!" "BROKEN.ZIP=Broken" "CRACKED.ZIP=Cracked" \
    "TINY.GIF=Tiny picture" "PHOTO.GIF=Photo" "README.TXT=Read me" "DATA.BIN=Data"
}

show_results() {
  local title
  title() { printf '\n\033[1m== %s ==\033[0m\n' "$1"; }
  title "Activity log ($board/velmoro.log)"
  cat "$board/velmoro.log" 2>/dev/null || echo "(empty)"
  title "Mailed reports"
  find "$board/mail" -path '*/new/*' -type f | sort | while read -r mail; do
    echo "--- $mail"
    "$build/demo/report_viewer" "$mail"
  done
  title "Upload list ($board/UPLIST.BBS)"
  "$build/demo/uplist_lister" "$board/UPLIST.BBS"
  title "Upload directory"
  ls "$board/UPLOADS"
  title "Holding directory"
  ls "$board/FAILED"
  title "Users"
  cat "$board/users.txt"
}

lay_out_board
[ "${1:-}" = "--layout" ] && exit 0
mode=N
[ -t 1 ] && mode=C
status=0
(cd "$board" && "$build/velmoro" "$mode" "$board/UPLOADS" DEMO_CALLER) || status=$?
show_results
echo
echo "velmoro ended with exit code $status."
exit "$status"
