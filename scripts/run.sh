#!/usr/bin/env bash
# Sets up, builds, and converts FOLDER/tscainv.dat in FOLDER with the desktop
# program tsca; without FOLDER, a fresh copy of the bundled sample listing in
# a scratch folder.
# Usage: scripts/run.sh [FOLDER]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/setup.sh"
"$top/scripts/build.sh" release -DCMAKE_BUILD_TYPE=Release -DTSCA_DESKTOP=ON

if [[ $# -ge 1 ]]; then
  folder=$(cd "$1" && pwd)
else
  folder=$(mktemp -d "${TMPDIR:-/tmp}/tsca-run-XXXXXX")
  cp "$top/examples/tscainv.dat" "$folder/"
fi

cd "$folder"
# The desktop program shows its window where a display can be reached and
# runs without one otherwise; either way it exits when the run is done.
status=0
"$top/build/release/shell/tsca" 2> >(grep -v XDG_RUNTIME_DIR >&2) || status=$?
if [[ -f tsca.txt && $status -eq 0 ]]; then
  tr -d '\r' < tsca.txt
fi
echo
echo "Listing: $folder/tscainv.dat"
echo "Library: $folder/tsca.hpj"
echo "Summary: $folder/tsca.txt"
exit $status
