# Sourced by the benchmark scripts: the one build they time, build/bench-build
# (no other script builds there, so its options never depend on which ran
# last), and the median of a hyperfine export.
# Expects $top, the repository.

bench_build() {
  "$top/scripts/build.sh" bench-build -DCMAKE_BUILD_TYPE=Release -DTSCA_DESKTOP=OFF \
    -DTSCA_TESTS=OFF -DTSCA_BENCHMARKS=ON
}

convert="$top/build/bench-build/cli/tsca-convert"

median_ms() {  # the median wall time in ms of a hyperfine JSON export
  python3 -c 'import json, statistics, sys
times = json.load(open(sys.argv[1]))["results"][0]["times"]
print("%.1f" % (statistics.median(times) * 1000))' "$1"
}
