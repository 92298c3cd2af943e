#!/usr/bin/env bash
# The sample board converting to LZH (B) and ZOO (E) with our own packers: the ARJ upload is
# converted, README.TXT is packed per COMPRESS.DAT, the records are renamed, and independent
# readers (lhasa, 7-Zip, lsar/unar) read the members back intact.
# Usage: demo_formats.sh BUILD_DIR
set -u
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
for tool in zip unzip arj arc lhasa lsar unar; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/tests/e2e/checks.sh"
for case in "B LZH" "E ZOO"; do
  set -- $case
  letter=$1 ext=$2
  b=$work/$letter
  SKIP_SETUP=1 BUILD_DIR=$build DEMO_BOARD=$b "$root/demo/run.sh" --layout >"$work/layout.txt" 2>&1 ||
    { echo "FAILED: lay-out"; cat "$work/layout.txt"; exit 1; }
  # Line 15 of velmoro.cfg is the conversion letter.
  sed -i "15s/.*/$letter\r/" "$b/velmoro.cfg"
  (cd "$b" && "$build/velmoro" N "$b/UPLOADS" DEMO_CALLER) >"$work/run.txt" 2>&1
  check "$ext: velmoro ends with 0" test $? -eq 0
  for name in GAME README; do
    archive=$b/UPLOADS/$name.$ext
    check "$ext: $name.$ext is there" test -f "$archive"
    check "$ext: the record names $name.$ext" bash -c "'$build/demo/uplist_lister' '$b/UPLIST.BBS' | grep -q '^$name.$ext '"
    out=$work/out-$letter-$name
    mkdir -p "$out"
    check "$ext: unar unpacks $name.$ext" unar -q -f -D -o "$out" "$archive"
    check "$ext: lsar tests $name.$ext" lsar -t "$archive"
    if [ "$ext" = LZH ]; then
      check "$ext: lhasa tests $name.$ext" lhasa t "$archive"
      if command -v 7z >/dev/null; then check "$ext: 7-Zip tests $name.$ext" 7z t "$archive"; fi
    fi
  done
  check "$ext: README.TXT arrives intact" bash -c \
    "printf 'Read me: the demo board packs plain text files.\\r\\n' | cmp - '$work/out-$letter-README/README.TXT'"
  check "$ext: no conversion failed" bash -c "! grep -aq 'Conversion-FAIL' '$b/velmoro.log'"
done
[ "$failures" -eq 0 ] || { cat "$work/run.txt"; exit 1; }
echo "the sample board converts to LZH and ZOO"
