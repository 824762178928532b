#!/usr/bin/env bash
# The whole-process race: tsca-convert against the I/O floor (copying the
# same bytes with cat) and two straightforward peers (awk, Python), on the
# same generated listings, with medians, ratios and peak memory.
# Usage: bench/run_benchmarks.sh [RUNS]   (RUNS per command, default 7)
# Writes the report to build/bench/report.md and prints it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-7}
"$top/scripts/setup.sh" test
source "$top/bench/common.sh"
bench_build
work="$top/build/bench"
mkdir -p "$work"
export LC_ALL=C  # the peers write the C locale's date, and so must we

peak_kib() {  # the largest maximum resident set size of three runs
  local most=0 kib
  for _ in 1 2 3; do
    kib=$(/usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1)
    (( kib > most )) && most=$kib
  done
  echo "$most"
}

# Each timed run starts with no dirty pages left by the one before (sync is
# not timed), so runs that write hundreds of MB do not pay for each other.
time_command() {  # NAME RUNS COMMAND: median ms, run in the current folder
  hyperfine --style none --prepare sync --warmup 1 --runs "$2" --export-json "$work/$1.json" "$3" >/dev/null 2>&1
  median_ms "$work/$1.json"
}

report="$work/report.md"
{
  echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), $(uname -r)"
  echo
  echo "| listing | lines | MB in | MB out | tsca-convert ms | floor ms (cat in + cat out) | ratio to floor | awk ms | × faster than awk | Python ms | × faster than Python | peak RSS KiB |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
} > "$report"

for size in real:87000 large:2000000; do
  name=${size%%:*}
  lines=${size##*:}
  folder="$work/$name"
  mkdir -p "$folder"
  cd "$folder"
  [[ -f tscainv.dat ]] || python3 "$top/bench/generate_listing.py" "$lines" tscainv.dat

  # A fair race: the peers must write exactly our bytes first.
  "$convert" -q
  cp tsca.hpj reference.hpj
  cp tsca.txt reference.txt
  for peer in "gawk -f $top/bench/peers/tsca.awk" "python3 $top/bench/peers/tsca.py"; do
    $peer
    cmp -s tsca.hpj reference.hpj && cmp -s tsca.txt reference.txt ||
      { echo "peer output differs: $peer" >&2; exit 1; }
  done

  ours=$(time_command "$name-tsca-convert" "$runs" "$convert -q")
  read_in=$(time_command "$name-cat-in" "$runs" "cat tscainv.dat > /dev/null")
  write_out=$(time_command "$name-cat-out" "$runs" "cat reference.hpj > copy.hpj")
  peer_runs=$(( runs < 3 ? runs : 3 ))
  awk_ms=$(time_command "$name-awk" "$peer_runs" "gawk -f $top/bench/peers/tsca.awk")
  python_ms=$(time_command "$name-python" "$peer_runs" "python3 $top/bench/peers/tsca.py")
  rss=$(peak_kib "$convert" -q)
  python3 - "$name" "$lines" "$ours" "$read_in" "$write_out" "$awk_ms" "$python_ms" "$rss" >> "$report" <<'PY'
import os, sys
name, lines, ours, read_in, write_out, awk_ms, python_ms, rss = sys.argv[1:]
ours, read_in, write_out, awk_ms, python_ms = map(float, (ours, read_in, write_out, awk_ms, python_ms))
floor = read_in + write_out
mb_in = os.path.getsize("tscainv.dat") / 1e6
mb_out = os.path.getsize("reference.hpj") / 1e6
print(f"| {name} | {int(lines):,} | {mb_in:.0f} | {mb_out:.0f} | {ours:.0f} | {floor:.0f} ({read_in:.0f} + {write_out:.0f}) "
      f"| {ours / floor:.2f} | {awk_ms:.0f} | {awk_ms / ours:.1f} | {python_ms:.0f} | {python_ms / ours:.1f} | {int(rss):,} |")
PY
  rm -f copy.hpj
done

# The agency's table against a listing of the same substances: the rows of
# the table are the lines that listing exports, 2,000,000 of them.
folder="$work/table"
mkdir -p "$folder"
cd "$folder"
[[ -f listing.dat ]] || python3 "$top/bench/generate_listing.py" 4000000 listing.dat
[[ -f TSCAINV_122026.csv ]] ||
  python3 "$top/bench/generate_listing.py" 4000000 TSCAINV_122026.csv --table
{
  echo
  echo "| format | listing ms | table ms | table / listing | table's peak RSS KiB |"
  echo "|---|---|---|---|---|"
} >> "$report"
for format in hpj jcamp; do
  listing_ms=$(time_command "listing-$format" "$runs" \
    "$convert -q --format $format -o out -s sum listing.dat")
  table_ms=$(time_command "table-$format" "$runs" \
    "$convert -q --format $format -o out -s sum TSCAINV_122026.csv")
  rss=$(peak_kib "$convert" -q --format "$format" -o out -s sum TSCAINV_122026.csv)
  python3 -c 'import sys; f, l, t, r = sys.argv[1:]; l, t = float(l), float(t)
print(f"| {f} | {l:.0f} | {t:.0f} | {t / l:.2f} | {int(r):,} |")' \
    "$format" "$listing_ms" "$table_ms" "$rss" >> "$report"
done

# The same table as a spreadsheet saves it again and as the agency ships it:
# semicolons in Windows-1252, tabs in UTF-16, and the ZIP.
[[ -f semicolons.csv ]] || python3 - <<'PY'
import csv, io, zipfile
text = open("TSCAINV_122026.csv", "rb").read().decode("latin-1")
rows = list(csv.reader(io.StringIO(text, newline="")))
for name, separator, encoding in (("semicolons.csv", ";", "latin-1"), ("utf16.csv", "\t", "utf-16")):
    out = io.StringIO(newline="")
    csv.writer(out, delimiter=separator, lineterminator="\r\n").writerows(rows)
    open(name, "wb").write(out.getvalue().encode(encoding))
with zipfile.ZipFile("TSCAINV_122026.zip", "w", zipfile.ZIP_DEFLATED) as archive:
    archive.write("TSCAINV_122026.csv")
PY
{
  echo
  echo "| form | format | table ms | form ms | form / table | form's peak RSS KiB |"
  echo "|---|---|---|---|---|---|"
} >> "$report"
for format in hpj jcamp; do
  for form in semicolons.csv utf16.csv TSCAINV_122026.zip; do
    table_ms=$(time_command "table-$format" "$runs" \
      "$convert -q --format $format -o out -s sum TSCAINV_122026.csv")
    form_ms=$(time_command "$form-$format" "$runs" "$convert -q --format $format -o out -s sum $form")
    rss=$(peak_kib "$convert" -q --format "$format" -o out -s sum "$form")
    python3 -c 'import sys; n, f, t, m, r = sys.argv[1:]; t, m = float(t), float(m)
print(f"| {n} | {f} | {t:.0f} | {m:.0f} | {m / t:.2f} | {int(r):,} |")' \
      "$form" "$format" "$table_ms" "$form_ms" "$rss" >> "$report"
  done
done
rm -f out sum

# One line of 25 MB and one of 50 MB: linear time means twice the time.
cd "$work"
python3 -c '
import sys
for mb in (25, 50):
    with open(f"line{mb}.dat", "wb") as out:
        out.write(b"RN: 1 IN: " + b"x" * (mb * 1000000) + b" SN: MF: C UV:\r\n")
'
for mb in 25 50; do
  time_command "line$mb" "$runs" "$convert -q -o /dev/null -s /dev/null line$mb.dat" > "line$mb.ms"
done
python3 - "$(cat line25.ms)" "$(cat line50.ms)" >> "$report" <<'PY'
import sys
t25, t50 = map(float, sys.argv[1:])
print()
print(f"One single line: 25 MB in {t25:.1f} ms, 50 MB in {t50:.1f} ms: ratio {t50 / t25:.2f} (linear is 2).")
PY
cat "$report"
