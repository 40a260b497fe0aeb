#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for the given number
# of seconds, 60 by default, starting from the seed corpus in fuzz/corpus/.
# Fails when a fuzzer finds a crash or a disagreement with its model; the input
# is left in build-fuzz/artifacts/ to be turned into a regression test.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$top/build-fuzz"

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVELLUMAR_FUZZ=ON -DVELLUMAR_BUILD_APP=OFF -DVELLUMAR_BUILD_TESTS=OFF -DVELLUMAR_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target step_file_fuzzer trace_file_fuzzer

# Longest input per fuzzer: a step file is one short line, a trace file a few
# hundred; both also take a short header (see the fuzzers' sources).
declare -A max_len=([step_file_fuzzer]=1024 [trace_file_fuzzer]=4096)

failed=0
mkdir -p "$build/artifacts"
for fuzzer in step_file_fuzzer trace_file_fuzzer; do
  seeds="$top/fuzz/corpus/${fuzzer%_fuzzer}"
  # New inputs go to the first folder, so the seeds in the source tree stay as they are.
  corpus="$build/corpus/${fuzzer%_fuzzer}"
  mkdir -p "$corpus"
  echo "== $fuzzer for ${seconds}s"
  if ! "$build/fuzz/$fuzzer" "$corpus" "$seeds" -max_total_time="$seconds" -max_len="${max_len[$fuzzer]}" \
      -timeout=10 -dict="$top/fuzz/trace_format.dict" -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$fuzzer-" >"$build/$fuzzer.log" 2>&1; then
    tail -n 40 "$build/$fuzzer.log" >&2
    echo "$fuzzer found a fault; the input is in $build/artifacts/" >&2
    failed=1
  else
    # libFuzzer reports every new input; its closing statistics say enough.
    tail -n 12 "$build/$fuzzer.log"
  fi
done
exit "$failed"
