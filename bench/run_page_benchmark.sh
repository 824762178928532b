#!/usr/bin/env bash
# The page against tsca-convert on the same machine in the same run: the
# generated listings of 87,000 and 2,000,000 lines, from choosing the file
# to the downloads being offered in headless Chromium, against the native
# run to files; the browser's own floor for the same bytes; and the peak
# WebAssembly memory, also for one line of 200 MB; the browsers' memory
# over five runs of a 2,000,000-row table.
# Usage: bench/run_page_benchmark.sh [RUNS]   (RUNS per case, default 5)
# Writes the report to build/bench/page-report.md and prints it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
"$top/scripts/setup.sh" test
source "$top/bench/common.sh"
bench_build
"$top/scripts/build.sh" web
page="$top/build/web/web/tsca.html"
work="$top/build/bench"
mkdir -p "$work"

native_ms() {  # NAME ARGUMENTS: median wall time in ms, in the current folder
  hyperfine --style none --prepare sync --warmup 1 --runs "$runs" \
    --export-json "$work/$1.json" "$convert -q $2" >/dev/null 2>&1
  median_ms "$work/$1.json"
}

report="$work/page-report.md"
{
  echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), $(uname -r); $(chromium --version)"
  echo
  echo "| listing | format | MB in | MB out | tsca-convert ms | page ms | page ÷ native | browser floor ms | page ÷ floor | peak WebAssembly memory MiB |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
} > "$report"

for case in real:87000:hpj large:2000000:hpj large:2000000:jcamp; do
  IFS=: read -r name lines format <<<"$case"
  folder="$work/$name"
  mkdir -p "$folder"
  cd "$folder"
  [[ -f tscainv.dat ]] || python3 "$top/bench/generate_listing.py" "$lines" tscainv.dat
  native=$(native_ms "page-$name-$format" "--format $format")
  out_bytes=$(( $(stat -c %s tsca.hpj) + $(stat -c %s tsca.txt) ))
  browser=$(node "$top/bench/page_bench.mjs" "$page" "$folder/tscainv.dat" "$runs" "$format" "$out_bytes")
  python3 - "$name" "$format" "$native" "$out_bytes" "$browser" >> "$report" <<'PY'
import json, os, sys
name, format, native, out_bytes, browser = sys.argv[1:]
native, browser = float(native), json.loads(browser)
page, floor = browser["page_ms"], browser["floor_ms"]
print(f"| {name} | {format} | {os.path.getsize('tscainv.dat') / 1e6:.0f} | {int(out_bytes) / 1e6:.0f} "
      f"| {native:.0f} | {page:.0f} | {page / native:.1f} | {floor:.0f} | {page / floor:.2f} "
      f"| {browser['wasm_memory_bytes'] / 2**20:.0f} |")
PY
done

cd "$work"
python3 -c '
with open("line200.dat", "wb") as out:
    out.write(b"RN: 1 IN: " + b"x" * 200000000 + b" SN: MF: C UV:\r\n")
'
long=$(node "$top/bench/page_bench.mjs" "$page" "$work/line200.dat" 1 hpj 0)
python3 - "$long" >> "$report" <<'PY'
import json, sys
result = json.loads(sys.argv[1])
print()
print(f"One line of 200 MB: peak WebAssembly memory {result['wasm_memory_bytes'] / 2**20:.0f} MiB, "
      f"{result['page_ms']:.0f} ms.")
PY
# The browser's memory over five runs in one tab of a 2,000,000-row table,
# 1 s after each, in each browser.
table="$work/table2m/TSCAINV_122026.csv"
mkdir -p "$work/table2m"
[[ -f $table ]] || python3 "$top/bench/generate_listing.py" --table 2000000 "$table"
{
  echo
  echo "Memory over five runs of a 2,000,000-row table, 1 s after each (MiB, processes + profile;"
  echo "in brackets, the processes that run pages):"
  echo
  for browser in chromium firefox; do
    echo "- $browser: $(TSCA_BROWSER=$browser node "$top/bench/page_memory.mjs" "$page" "$table" 5 1000 |
      tail -n +2 | awk -F', ' '{ printf "%s%s (%s)", (NR > 1 ? ", " : ""), $4, $5 }')"
  done
} >> "$report"
cat "$report"
