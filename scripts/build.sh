#!/usr/bin/env bash
# Configures and builds one flavour of the project into build/NAME.
# Usage: scripts/build.sh NAME [CMAKE_OPTION...]
# The flavour "web" is the page, build/web/web/tsca.html, compiled by
# emscripten (scripts/setup.sh web installs it).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
name=$1
shift
if [[ $name == web ]]; then
  set -- -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DCMAKE_BUILD_TYPE=Release "$@"
  # emscripten's JavaScript optimizer runs under Node, which must find
  # Debian's own modules (acorn) where Node is not Debian's.
  export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
fi
cmake -S "$top" -B "$top/build/$name" -G Ninja -Wno-dev "$@" >/dev/null
cmake --build "$top/build/$name" -j "$(nproc)" -- --quiet | { grep -v "^ninja: no work to do" || true; }
