#!/usr/bin/env bash
# Runs COMMAND with a Wine prefix of the build's own (build/wine) and one
# persistent, warmed-up wineserver, which it stops afterwards. Without a
# persistent server every Windows program start costs seconds; with a cold
# one, Wine's services start inside the first test and hold its pipes.
# With --strict, as root, the server runs without the capabilities that
# override file permissions, so that a read-only file is refused as it is on
# Windows (Wine's windows do not come up under such a server).
# Usage: scripts/wine.sh [--strict] COMMAND...
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="$top/build/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# A server left by an earlier run would keep its own rights.
wineserver -k 2>/dev/null || true
strict=false
if [[ ${1:-} == --strict ]]; then
  strict=true
  shift
fi
if [[ $strict == true && $(id -u) -eq 0 ]]; then
  setpriv --bounding-set=-dac_override,-dac_read_search wineserver -p
else
  wineserver -p
fi
trap 'wineserver -k || true' EXIT
wine cmd /c exit 0 </dev/null >/dev/null 2>&1
"$@"
