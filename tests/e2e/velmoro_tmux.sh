#!/usr/bin/env bash
# Runs the real velmoro in an 80x25 tmux terminal and compares the status screen with the
# texts and colours it must show. Usage: velmoro_tmux.sh VELMORO FAKE_TOOL
set -u
velmoro=$1
fake_tool=$2
export LC_ALL=C.UTF-8
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

board=$(mktemp -d)
socket="velmoro-e2e-$$"
cleanup() { tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$board"; }
trap cleanup EXIT

mkdir -p "$board/UPLOADS" "$board/tools" "$board/FAILED"
cp "$fake_tool" "$board/tools/pkunzip.exe"
printf 'data' > "$board/UPLOADS/GOOD.ZIP"
printf 'data' > "$board/UPLOADS/SECOND.ZIP"
printf 'END\r\n' > "$board/reject.dat"
t="$board/tools/"
# The 36 lines of velmoro.cfg: only testing, no scanner, no conversion, no mail.
printf '%s\r\n' "$board/WORK" "$t" "$t" "$t" "$t" "$t" "$t" "$t" NONE NONE "$t" "$t" "$t" \
  "$board/FAILED" H N C 0 1985 NONE A Y "$t" "$t" "$board/" N SYSOP NONE D 1 1 N 0 0 0 N \
  > "$board/velmoro.cfg"

tmux -u -L "$socket" new-session -d -x 80 -y 25 \
  "cd '$board' && TERM=xterm '$velmoro' C UPLOADS JOHN_DOE; echo EXIT=\$?; sleep 60"
for _ in $(seq 1 100); do
  screen=$(tmux -L "$socket" capture-pane -p -t 0)
  grep -q 'EXIT=' <<<"$screen" && break
  grep -q 'Processing finished' <<<"$screen" && snapshot=$screen
  sleep 0.2
done
snapshot=${snapshot:-$screen}
colours=$(tmux -L "$socket" capture-pane -p -e -t 0)

failures=0
expect_row() {
  local number=$1 expected=$2
  local actual
  actual=$(sed -n "${number}p" <<<"$snapshot")
  if [ "$actual" != "$expected" ]; then
    echo "row $number: expected [$expected]"
    echo "row $number:      got [$actual]"
    failures=$((failures + 1))
  fi
}

rule=$(printf '─%.0s' $(seq 1 77))
expect_row 1 "┌${rule}┐"
expect_row 2 "│ Velmoro 1.5d                                 The Best Upload Tester for     │"
expect_row 3 "│                                                  Searchlight BBS's!         │"
expect_row 4 "└${rule}┘"
expect_row 5 "Filename     Integrity    Virus Scan    Conversion            Final Test Result"
expect_row 6 "SECOND.ZIP      OK         SKIPPED       SKIPPED                     OK"
expect_row 7 "GOOD.ZIP        OK         SKIPPED       SKIPPED                     OK"
expect_row 24 "Status: Processing finished."

# Colours: red box, white title, light cyan tagline, white on blue heading and status bar.
heading=$(sed -n 5p <<<"$colours")
box=$(sed -n 1p <<<"$colours")
title=$(sed -n 2p <<<"$colours")
grep -q $'\e\[[0-9;]*31[;m]' <<<"$box" || { echo "box is not red: $box" | cat -v; failures=$((failures + 1)); }
grep -q $'97[;m]' <<<"$title" || { echo "title is not white" ; failures=$((failures + 1)); }
grep -q $'96[;m]' <<<"$title" || { echo "tagline is not light cyan"; failures=$((failures + 1)); }
grep -q $'\e\[[0-9;]*44[;m]' <<<"$heading" || { echo "heading is not on blue: $heading" | cat -v; failures=$((failures + 1)); }
tail_screen=$(tmux -L "$socket" capture-pane -p -t 0)
grep -q 'EXIT=0' <<<"$tail_screen" || { echo "velmoro did not exit with 0:"; echo "$tail_screen"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "status screen as specified"
exit $((failures > 0))
