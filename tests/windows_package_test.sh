#!/usr/bin/env bash
# Builds the Windows ZIP and installer of a cross build and checks them under
# Wine: the ZIP's programs run where they are unzipped; the installer
# installs silently with a Start-menu entry, the installed converter runs,
# and the uninstaller removes it all. Run under scripts/wine.sh.
# Usage: tests/windows_package_test.sh BUILD_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tsca-windows-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=checks.sh
source "$top/tests/checks.sh"
converts_sample() {  # CONVERTER.EXE
  rm -rf "$scratch/run" && mkdir "$scratch/run" && cp "$top/examples/tscainv.dat" "$scratch/run/"
  (cd "$scratch/run" && wine "$1" -q) &&
    cmp -s "$scratch/run/tsca.hpj" "$top/tests/golden/tsca.hpj"
}
gone() {  # FOLDER: the uninstaller runs on after its own start
  for _ in $(seq 100); do
    [[ ! -e $1/tsca.exe && ! -e $1/Uninstall.exe ]] && return 0
    sleep 0.2
  done
  return 1
}

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" >cpack.log 2>&1) ||
  { cat "$scratch/cpack.log"; exit 1; }
zip=$(ls "$scratch"/tsca-*-win64.zip)
installer=$(ls "$scratch"/tsca-*-win64.exe)

mkdir "$scratch/unzipped"
(cd "$scratch/unzipped" && unzip -q "$zip")
portable=$(ls -d "$scratch"/unzipped/tsca-*-win64)
for file in tsca.exe tsca-convert.exe README.txt LICENSE.txt; do
  check "ZIP holds $file" test -f "$portable/$file"
done
check "unzipped tsca-convert.exe converts the sample" converts_sample "$portable/tsca-convert.exe"

# Wine quotes an argument that holds a space, which NSIS's /D= does not take.
target='C:\tsca-package-test'
installed="$WINEPREFIX/drive_c/tsca-package-test"
check "installer runs silently" wine "$installer" /S "/D=$target"
for file in tsca.exe tsca-convert.exe README.txt Uninstall.exe; do
  check "installed $file" test -f "$installed/$file"
done
check "Start-menu entry" test -n "$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name 'tsca.lnk')"
check "installed tsca-convert.exe converts the sample" converts_sample "$installed/tsca-convert.exe"
check "uninstaller runs silently" wine "$target\\Uninstall.exe" /S
check "uninstalled" gone "$installed"
check "Start-menu entry removed" test -z "$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name 'tsca.lnk')"

report_checks "windows packages"
