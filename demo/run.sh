#!/usr/bin/env bash
# Builds velmoro and runs it on the sample board: a fresh copy of demo/board in demo/run
# with a few uploads made now. In a terminal it shows the status screen; otherwise it runs
# in plain mode. Afterwards it prints the activity log.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >/dev/null

board="$root/demo/run"
rm -rf "$board"
cp -r "$root/demo/board" "$board"
mkdir -p "$board/UPLOADS" "$board/FAILED" "$root/build/tools"
sed -e "s|@BOARD@|$board|g" -e "s|@TOOLS@|$root/build/tools/|g" \
  "$board/velmoro.cfg.in" | sed 's/$/\r/' > "$board/velmoro.cfg"
rm "$board/velmoro.cfg.in"

# The uploads of one caller.
printf 'PK\003\004 sample archive' > "$board/UPLOADS/GAME.ZIP"
printf 'A text file the board packs.\r\n' > "$board/UPLOADS/README.TXT"
printf 'GIF89a\100\001\310\000\367\000\000' > "$board/UPLOADS/PICTURE.GIF"
printf 'an upload DOS could not name' > "$board/UPLOADS/long file name.zip"

mode=N
[ -t 1 ] && mode=C
cd "$board"
status=0
"$root/build/velmoro" "$mode" "$board/UPLOADS" DEMO_CALLER || status=$?
echo
echo "velmoro ended with exit code $status. Activity log ($board/velmoro.log):"
cat "$board/velmoro.log" 2>/dev/null || echo "(empty)"
exit "$status"
