#!/usr/bin/env bash
# Configures and builds one flavour of the project into build/NAME, and
# shows what configure found (the inflate, the tests left out).
# Usage: scripts/build.sh [-j N] NAME [CMAKE_OPTION...]
# The build runs N jobs at once: CMAKE_BUILD_PARALLEL_LEVEL where it is set,
# else one per processor. The flavour "web" is the page,
# build/web/web/tsca.html, compiled by emscripten (scripts/setup.sh web
# installs it).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
if [[ ${1:-} == -j ]]; then
  jobs=${2:?"Usage: scripts/build.sh [-j N] NAME [CMAKE_OPTION...]"}
  shift 2
elif [[ ${1:-} == -j* ]]; then
  jobs=${1#-j}
  shift
fi
if [[ $# -lt 1 || ! $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "Usage: scripts/build.sh [-j N] NAME [CMAKE_OPTION...]" >&2
  exit 2
fi
name=$1
shift
if [[ $name == web ]]; then
  set -- -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DCMAKE_BUILD_TYPE=Release "$@"
  # emscripten's JavaScript optimizer runs under Node, which must find
  # Debian's own modules (acorn) where Node is not Debian's.
  export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
fi
# Configure's own findings, not CMake's report of the compiler.
cmake -S "$top" -B "$top/build/$name" -G Ninja -Wno-dev "$@" |
  { grep -E "^-- (Inflate|Tests left out):" || true; }
cmake --build "$top/build/$name" -j "$jobs" -- --quiet | { grep -v "^ninja: no work to do" || true; }
