#!/usr/bin/env bash
# A tool taken over by a hostile archive pushes keys into its terminal's input (TIOCSTI).
# In a real tmux terminal, the same stand-in tool started straight from the shell first
# shows that this terminal takes pushed keys at all; run behind PKUNZIP -t, in unzip's
# place, nothing it pushes reaches the shell. Usage: tool_keys_tmux.sh PKUNZIP HOSTILE_TOOL
set -u
pkunzip=$1
hostile=$2
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
command -v zip >/dev/null || { echo "zip is not installed"; exit 77; }

work=$(mktemp -d)
socket="velmoro-keys-$$"
cleanup() { tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

cp "$pkunzip" "$work/pkunzip.exe"
printf 'unzip = %s\n' "$hostile" > "$work/adapters.ini"
printf 'a member\n' > "$work/A.TXT"
# A link member: PKUNZIP leaves such an archive to unzip (here the hostile tool).
(cd "$work" && ln -s A.TXT LINK && zip -q -y GAME.ZIP A.TXT LINK)
# The keys each run pushes: a command that leaves a file behind if the shell runs it.
printf '#!/bin/sh\nHOSTILE_KEYS="touch %s/DIRECT\n" exec "%s"\n' "$work" "$hostile" > "$work/direct.sh"
printf '#!/bin/sh\nHOSTILE_KEYS="touch %s/TYPED\n" exec "%s" -t "%s/GAME.ZIP"\n' "$work" "$work/pkunzip.exe" "$work" \
  > "$work/adapter.sh"
chmod +x "$work/direct.sh" "$work/adapter.sh"

tmux -L "$socket" new-session -d -x 120 -y 40 "bash --norc --noprofile"
pane() { tmux -L "$socket" capture-pane -p -t 0; }
appears() {
  for _ in $(seq 1 50); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
shows() {
  for _ in $(seq 1 50); do
    grep -q "$1" <<<"$(pane)" && return 0
    sleep 0.1
  done
  return 1
}

tmux -L "$socket" send-keys -t 0 "$work/direct.sh; echo DIRECT_DONE" Enter
shows DIRECT_DONE || { echo "the shell in tmux did not run the stand-in"; pane; exit 1; }
appears "$work/DIRECT" || { echo "this terminal takes no pushed keys: nothing to refuse"; exit 77; }

tmux -L "$socket" send-keys -t 0 "$work/adapter.sh; echo ADAPTER_DONE" Enter
shows ADAPTER_DONE || { echo "the adapter did not end"; pane; exit 1; }
sleep 1
failures=0
if [ -e "$work/TYPED" ]; then
  echo "the tool behind the adapter typed a command into the shell"
  failures=1
fi
for attempt in tty tty_fd; do
  if ! grep -q "reach $attempt refused" <<<"$(pane)"; then
    echo "no refusal of $attempt in the adapter's output"
    failures=1
  fi
done
[ "$failures" -eq 0 ] || pane
exit "$failures"
