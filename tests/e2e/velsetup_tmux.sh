#!/usr/bin/env bash
# Runs the real velsetup in an 80x25 tmux terminal: a whole new installation typed key by
# key, then an edit session that turns pages, edits and saves; checks the screens and the
# file. Usage: velsetup_tmux.sh VELSETUP
set -u
velsetup=$1
export LC_ALL=C.UTF-8
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

board=$(mktemp -d)
socket=""
cleanup() { [ -n "$socket" ] && tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$board"; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

screen() { tmux -L "$socket" capture-pane -p -t 0 2>/dev/null; }
# Waits until the screen shows the text; fails after about ten seconds.
wait_for() {
  for _ in $(seq 1 100); do
    grep -qF -- "$1" <<<"$(screen)" && return 0
    sleep 0.1
  done
  fail "never showed [$1]"
  screen
  return 1
}
# Each argument is one tmux key name (Enter, BSpace, PageDown, Escape) or literal text,
# typed one character at a time.
press() {
  for key in "$@"; do
    case $key in
      Enter | BSpace | PageDown | PageUp | Escape | Left | Right | DC | Space)
        tmux -L "$socket" send-keys -t 0 "$key" ;;
      *)
        for ((i = 0; i < ${#key}; i++)); do
          tmux -L "$socket" send-keys -t 0 -l "${key:i:1}"
        done ;;
    esac
    sleep 0.03
  done
}
erase() { for ((n = 0; n < $1; n++)); do press BSpace; done; }
# A number typed into a cooked-mode entry, with a pause so that the echo is seen.
number() { sleep 0.2; press "$1" Enter; sleep 0.2; }
# Each run gets a tmux server of its own.
start() {
  [ -n "$socket" ] && tmux -L "$socket" kill-server 2>/dev/null
  socket="velsetup-e2e-$$-$1"
  tmux -u -L "$socket" new-session -d -x 80 -y 25 \
    "cd '$board' && TERM=xterm '$velsetup'; echo EXIT=\$?; sleep 60"
}
expect_row() {
  local number=$1 expected=$2 actual
  actual=$(screen | sed -n "${number}p" | sed 's/ *$//')
  [ "$actual" = "$expected" ] || fail "row $number: expected [$expected], got [$actual]"
}
cursor() { tmux -L "$socket" display -p -t 0 '#{cursor_x},#{cursor_y}'; }
# Shrinks the terminal and gives it its size back: the whole page must come back, the
# cursor where it stood.
resize_and_back() {
  local before at
  before=$(screen)
  at=$(cursor)
  tmux -L "$socket" resize-window -t 0 -x 60 -y 12 2>/dev/null || {
    echo "this tmux cannot resize a window; resize step skipped"
    return 0
  }
  sleep 0.3
  tmux -L "$socket" resize-window -t 0 -x 80 -y 25
  for _ in $(seq 1 100); do
    [ "$(screen)" = "$before" ] && [ "$(cursor)" = "$at" ] && return 0
    sleep 0.1
  done
  fail "after a resize ($1) the page did not come back whole, cursor $(cursor) (was $at):"
  diff <(echo "$before") <(screen)
}
expect_file() {
  local expected
  expected=$(printf '%s\r\n' "$@")
  [ "$(cat "$board/velmoro.cfg")" = "$expected" ] || {
    fail "velmoro.cfg differs:"
    diff <(printf '%s\n' "$@") <(tr -d '\r' <"$board/velmoro.cfg")
  }
}

# A new installation, every item of the guided pass answered.
start install
wait_for "Is this a new installation (Y/N)?"
expect_row 4 "VELMORO.CFG not found."
press x y
wait_for "[Press any key to begin configuration]"
press Space
wait_for "Page 1 of 5"
expect_row 25 "▒▒▒▒▒▒▒Pick # to edit▒▒▒▒▒▒<PgDn> = next page▒▒▒▒▒▒<ESC> to save or quit▒▒▒▒▒▒▒"
erase 12; press '/tmp/Bbs/Work/' Enter
press Enter
erase 8; press '/usr/lib/velmoro/' Enter
press Enter Enter Enter Enter Enter
wait_for "Page 2 of 5"
erase 16; press none Enter
press Enter Enter Enter Enter
erase 18; press 'c:\hold\' Enter
wait_for "Page 3 of 5"
press x a y c
number 010
number 1990
erase 4; press ad.txt Enter
press b n
wait_for "Page 4 of 5"
press Enter Enter Enter y
erase 5; press joe_smith Enter
press Enter a
number 5
number 0x10
press n
wait_for "Page 5 of 5"
# The width's field is open: its free cells show the fill.
expect_row 6 "(1) What is the minimum resolution/colors to accept? 320░░x200  x256"
press Enter
erase 3; press 480 Enter
press Enter y
wait_for "EXIT="
expect_row 4 "Configuration saved!  Run VELSETUP again to make any necessary changes."
grep -q "EXIT=0" <<<"$(screen)" || fail "the installation did not end with 0"
lines=('/tmp/Bbs/Work' 'C:\UTIL\' '/usr/lib/velmoro/' 'C:\UTIL\' 'C:\UTIL\' 'C:\UTIL\' 'C:\UTIL\' 'C:\UTIL\'
  none NONE 'C:\UTIL\' 'C:\UTIL\' 'C:\UTIL\' 'c:\hold' A Y C 8 1990 ad.txt B N
  'C:\BBS\' 'C:\BBS\' 'C:\BBS\' Y JOE_SMITH NONE A 5 16 N 320 480 256 Y)
expect_file "${lines[@]}"

# An edit session: pages turned with PgDn, PgUp and Q, items edited, saved on the exit page.
start edit
wait_for "Page 1 of 5"
expect_row 7 '/tmp/Bbs/Work'
resize_and_back "page 1"
press PageDown
wait_for "Page 2 of 5"
press PageDown
wait_for "Page 3 of 5"
press 4
number 3
expect_row 15 "      Delete if how many file dates are before year below? (0 skips test) 3"
press PageUp
wait_for "Page 2 of 5"
press 1
erase 4; press 'c:\scan\scan.exe' Enter
expect_row 7 'c:\scan\scan.exe'
press q q
wait_for "Page 4 of 5"
press 7 b
sleep 0.2
press Escape
wait_for "Would you like to A)SAVE changes, B)DISCARD changes, or C)CANCEL?"
sleep 0.2
resize_and_back "exit question"
press z
sleep 0.2
press a
wait_for "EXIT="
expect_row 4 "Configuration saved!"
grep -q "EXIT=0" <<<"$(screen)" || fail "the edit session did not end with 0"
lines[8]='c:\scan\scan.exe'
lines[17]=3
lines[28]=B
expect_file "${lines[@]}"

[ "$failures" -eq 0 ] && echo "installation and edit session as specified"
exit $((failures > 0))
