#!/usr/bin/env bash
# Fuzzes the whole conversion for SECONDS (default 60), starting from the
# seeds in fuzz/seeds; the corpus grows in build/fuzz-corpus and is kept
# between runs. Any failure leaves a crash-* file with the input.
# Builds the target into build/fuzz first (clang, scripts/setup.sh test).
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
CC=clang CXX=clang++ "$top/scripts/build.sh" fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTSCA_FUZZ=ON -DTSCA_DESKTOP=OFF -DTSCA_TESTS=OFF
# A few seconds of the seeds first, as CTest runs them.
ctest --test-dir "$top/build/fuzz" --output-on-failure -L fuzz >/dev/null ||
  ctest --test-dir "$top/build/fuzz" --output-on-failure -L fuzz
corpus="$top/build/fuzz-corpus"
mkdir -p "$corpus"
cd "$top/build"
status=0
"$top/build/fuzz/fuzz/conversion_fuzzer" -max_total_time="${1:-60}" -timeout=10 \
  -print_final_stats=1 "$corpus" "$top/fuzz/seeds" >fuzz.log 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
  tail -n 60 fuzz.log
else
  grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added)' fuzz.log
fi
exit $status
