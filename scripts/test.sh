#!/usr/bin/env bash
# Sets up, builds and runs every test of the project.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/setup.sh"
"$top/scripts/build.sh" test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSCA_WERROR=ON -DTSCA_DESKTOP=ON
ctest --test-dir "$top/build/test" --output-on-failure --timeout 600 -j2
