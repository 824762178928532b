#!/usr/bin/env bash
# Configures and builds one flavour of the project into build/NAME.
# Usage: scripts/build.sh NAME [CMAKE_OPTION...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
name=$1
shift
cmake -S "$top" -B "$top/build/$name" -G Ninja -Wno-dev "$@" >/dev/null
cmake --build "$top/build/$name" -j "$(nproc)" -- --quiet | { grep -v "^ninja: no work to do" || true; }
