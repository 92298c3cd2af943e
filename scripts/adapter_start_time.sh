#!/usr/bin/env bash
# Start-up cost of one adapter call: runs PROGRAM -t on an archive that is not there
# ROUNDS times (300 by default) and prints the median, the 10th and 90th percentiles and
# the extremes, in microseconds, of each call's wall-clock time.
# Usage: adapter_start_time.sh PROGRAM [ROUNDS]
set -u
program=$1
rounds=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
for ((i = 0; i < 20; i++)); do "$program" -t MISSING.ZIP >/dev/null 2>&1; done
for ((i = 0; i < rounds; i++)); do
  start=$EPOCHREALTIME
  "$program" -t MISSING.ZIP >/dev/null 2>&1
  end=$EPOCHREALTIME
  echo $(( (${end/./} - ${start/./}) ))
done | sort -n | awk -v name="$(basename "$program")" '
  { t[NR] = $1 }
  END { printf "%s: %d calls, median %d us, p10 %d us, p90 %d us, min %d us, max %d us\n",
               name, NR, t[int(NR / 2) + 1], t[int(NR / 10) + 1], t[int(NR * 9 / 10)], t[1], t[NR] }'
