#!/usr/bin/env bash
# The README's main command in an 80x25 tmux terminal: the status table of the sample
# board's run. Usage: demo_tmux.sh BUILD_DIR
set -u
export LC_ALL=C.UTF-8
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
for tool in tmux zip arj arc clamscan; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
board=$(mktemp -d)
socket="velmoro-demo-$$"
cleanup() { tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$board"; }
trap cleanup EXIT

tmux -u -L "$socket" new-session -d -x 80 -y 25 \
  "SKIP_SETUP=1 BUILD_DIR='$build' DEMO_BOARD='$board/run' TERM=xterm '$root/demo/run.sh'; sleep 60"
# What the pane is sent, kept: the demo's output after the run overwrites the status line.
tmux -L "$socket" pipe-pane -t 0 -o "cat >>'$board/pane.out'"
screen=""
for _ in $(seq 1 150); do
  screen=$(tmux -L "$socket" capture-pane -p -S -500 -t 0)
  grep -q 'velmoro ended with exit code' <<<"$screen" && break
  sleep 0.2
done
# The screen from the status table's heading (row 5) on: what the demo shows after the run
# has scrolled it up into the terminal's history.
screen=$(printf '\n\n\n\n'; sed -n '/^Filename     Integrity/,$p' <<<"$screen")

expected=(
  "TOOLS.LZH       OK            OK            OK                       OK"
  "TINY.GIF     GIF RESOLUTION IS LESS THAN 64x64                     FAILED"
  "README.TXT   FILE HAS BEEN COMPRESSED                                OK"
  "PHOTO.GIF       OK         SKIPPED       SKIPPED                     OK"
  "OLDIE.ARC       OK            OK            OK                       OK"
  "GOOD.ZIP        OK            OK         SKIPPED                     OK"
  "GAME.ARJ        OK            OK            OK                       OK"
  "FREEGAME.ZIP    OK          FAILED                                 FAILED"
  "DATA.BIN                                                           SKIPPED"
  "CRACKED.ZIP  FILE NOT WANTED                                       FAILED"
  "BROKEN.ZIP    FAILED                                               FAILED"
)
failures=0
for i in "${!expected[@]}"; do
  actual=$(sed -n "$((i + 6))p" <<<"$screen")
  if [ "$actual" != "${expected[$i]}" ]; then
    echo "row $((i + 6)): expected [${expected[$i]}]"
    echo "row $((i + 6)):      got [$actual]"
    failures=$((failures + 1))
  fi
done
grep -aqP '\x1b\[24;9H(\x1b\[[0-9;]*m)?Processing finished\.' "$board/pane.out" ||
  { echo "no closing status line"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] || { echo "--- screen"; echo "$screen"; exit 1; }
echo "the sample board's status table is as expected"
