#!/usr/bin/env bash
# Sets up, builds, and converts FOLDER/tscainv.dat in FOLDER with the desktop
# program tsca; without FOLDER, a fresh copy of the bundled sample listing in
# a scratch folder, or with --table of the bundled sample of the agency's
# table (as tscainv.dat, which the program reads whatever form it holds).
# Installs and builds only what the two programs need.
# Usage: scripts/run.sh [FOLDER | --table]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sample=$top/examples/tscainv.dat
if [[ ${1:-} == --table ]]; then
  sample=$top/examples/TSCAINV_122026.csv
  shift
fi

# The folder is checked before anything is set up or built.
if [[ $# -ge 1 ]]; then
  if [[ ! -d $1 ]]; then
    echo "run.sh: $1: no such folder" >&2
    exit 1
  fi
  folder=$(cd "$1" && pwd)
  if [[ ! -f $folder/tscainv.dat ]]; then
    echo "run.sh: $folder holds no tscainv.dat" >&2
    exit 1
  fi
fi

"$top/scripts/setup.sh" run
"$top/scripts/build.sh" release -DCMAKE_BUILD_TYPE=Release -DTSCA_DESKTOP=ON -DTSCA_TESTS=OFF

if [[ $# -eq 0 ]]; then
  folder=$(mktemp -d "${TMPDIR:-/tmp}/tsca-run-XXXXXX")
  cp "$sample" "$folder/tscainv.dat"
fi

cd "$folder"
# The desktop program shows its window where a display can be reached and
# runs without one otherwise; either way it exits when the run is done.
status=0
"$top/build/release/shell/tsca" 2> >(grep -v XDG_RUNTIME_DIR >&2) || status=$?
if [[ $status -ne 0 ]]; then
  echo "run.sh: tsca failed (status $status); the listing is $folder/tscainv.dat" >&2
  exit $status
fi
tr -d '\r' < tsca.txt
echo
echo "Listing: $folder/tscainv.dat"
echo "Library: $folder/tsca.hpj"
echo "Summary: $folder/tsca.txt"
