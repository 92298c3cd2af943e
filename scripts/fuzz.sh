#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan into build-fuzz/ (or
# FUZZ_BUILD_DIR), writes the seed corpus, and runs every target for FUZZ_SECONDS seconds
# (default 10) on it. New inputs found go into build-fuzz/corpus/TARGET/; a crash leaves
# its input in build-fuzz/crashes/ and makes the script fail.
#   scripts/fuzz.sh [TARGET ...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-10}
command -v clang++ >/dev/null || { echo "clang++ is not installed (packages clang, libclang-rt-14-dev)"; exit 77; }
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVELMORO_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_zip_headers fuzz_zip_native fuzz_arj_headers fuzz_lzh_headers fuzz_lzh_data fuzz_arc_headers
  fuzz_zoo_headers fuzz_lsar_listing fuzz_sevenzip_listing fuzz_tar_headers fuzz_td0 fuzz_gif fuzz_config fuzz_upload_list fuzz_word_list)
# Only the targets and the seed writer: the programs and the tests are the other build's.
cmake --build "$build" -j "$(nproc)" --target make_seeds "${targets[@]}" >/dev/null
"$build/make_seeds" "$build/seeds"
mkdir -p "$build/crashes"
failed=0
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  echo "== $target: $seconds s"
  if ! "$build/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -close_fd_mask=3 \
      -artifact_prefix="$build/crashes/$target-" "$build/corpus/$target" "$build/seeds/$target" \
      >"$build/$target.log" 2>&1; then
    echo "FAILED: $target (see $build/$target.log)"
    failed=1
  fi
  grep -a -E "^#[0-9]+.*DONE|^Done" "$build/$target.log" | tail -1 || true
done
exit $failed
