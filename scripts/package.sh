#!/usr/bin/env bash
# Builds the packages of one platform, each with the page tsca.html inside:
# "deb", the two Debian packages (tsca-convert, tsca), in build/package-deb;
# "windows", the ZIP and the 64-bit installer, cross-built with MinGW-w64,
# in build/package-windows, with their SHA256SUMS. Further arguments go to
# CMake (the maintainer: "-DTSCA_MAINTAINER=Name <address>").
# Usage: scripts/package.sh deb|windows [CMAKE_OPTION...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-}
case $kind in
  deb|windows) shift ;;
  *) echo "Usage: scripts/package.sh deb|windows [CMAKE_OPTION...]" >&2; exit 2 ;;
esac

# Every package carries the page; without emscripten there is none to carry.
if ! command -v emcc >/dev/null; then
  echo "package.sh: emscripten is missing, and a package without the page is not made." >&2
  echo "  Install it with: scripts/setup.sh web" >&2
  exit 1
fi
"$top/scripts/build.sh" web
page=$top/build/web/web/tsca.html

# Stripping at install writes a Windows executable's time anew: the
# commit's, as its link did, so that the ZIP's and the installer's programs
# are the same bytes.
if [[ -z ${SOURCE_DATE_EPOCH:-} ]] && epoch=$(git -C "$top" log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH=$epoch
fi
build=$top/build/package-$kind
if [[ $kind == deb ]]; then
  "$top/scripts/build.sh" "package-$kind" -DCMAKE_BUILD_TYPE=Release -DTSCA_DESKTOP=ON \
    -DTSCA_TESTS=OFF "-DTSCA_PAGE=$page" "$@"
else
  "$top/scripts/build.sh" "package-$kind" \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DTSCA_TESTS=OFF "-DTSCA_PAGE=$page" "$@"
fi
rm -f "$build"/*.deb "$build"/*.zip "$build"/*-win64.exe "$build/SHA256SUMS"
(cd "$build" && cpack >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
if [[ $kind == windows ]]; then
  (cd "$build" && sha256sum -- *.zip *-win64.exe > SHA256SUMS)
  ls -1 "$build"/*.zip "$build"/*-win64.exe "$build/SHA256SUMS"
else
  ls -1 "$build"/*.deb
fi
