#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for SECONDS (default 60), starting
# from its corpus tests/fuzz/<target>/. New inputs are found in build-fuzz/corpus/<target>/;
# those that reach code the corpus did not are merged into tests/fuzz/<target>/ at the end
# (commit them: ./run test replays them). A crash stops the run: its input is kept as
# build-fuzz/crashes/<target>-*, to be fixed and then added to the corpus.
#   tests/fuzz/fuzz.sh ROOT [SECONDS] [TARGET...]
set -euo pipefail
root=$1
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : $# ))
out=${STATION_FUZZ_BUILD_DIR:-$root/build-fuzz}
here=$root/tests/fuzz

env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER \
  cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(frame_parser frame_splitter barcodes sql_params text scale_file)
fi
cmake --build "$out" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$out/crashes"
status=0
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$here/$t"
  echo "fuzz: $t for ${seconds}s"
  if ! "$out/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
       -print_final_stats=1 -artifact_prefix="$out/crashes/$t-" \
       "$out/corpus/$t" "$here/$t" 2>"$out/$t.log"; then
    echo "fuzz: $t FAILED; input kept in $out/crashes/, log in $out/$t.log" >&2
    tail -n 30 "$out/$t.log" >&2
    status=1
    continue
  fi
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$out/$t.log" | sed "s/^/fuzz: $t /" || true
  # Only inputs that reach new code join the corpus kept with the sources.
  "$out/fuzz_$t" -merge=1 "$here/$t" "$out/corpus/$t" >/dev/null 2>&1 || true
done
exit $status
