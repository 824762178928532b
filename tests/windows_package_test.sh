#!/usr/bin/env bash
# Checks the Windows ZIP and installer that scripts/package.sh made under
# Wine: the ZIP's programs run where they are unzipped; the installer
# installs silently with a Start-menu entry, the installed converter runs,
# and the uninstaller removes it all. Run under scripts/wine.sh.
# Usage: tests/windows_package_test.sh BUILD_DIR   (build/package-windows, made by
# scripts/package.sh windows)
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
value() {  # KEY NAME: a registry value as reg prints it, under HKLM or HKCU
  local hive line
  for hive in HKLM HKCU; do
    line=$(wine reg query "$hive\\$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -E "^ +$2 " || true)
    [[ -n $line ]] && { echo "$line"; return 0; }
  done
  return 1
}
default_value() {  # KEY: the key's default value, under HKLM or HKCU
  local hive line
  for hive in HKLM HKCU; do
    line=$(wine reg query "$hive\\$1" /ve 2>/dev/null | tr -d '\r' | grep -E "REG_SZ" || true)
    [[ -n $line ]] && { echo "$line" | sed 's/^.*REG_SZ *//'; return 0; }
  done
  return 1
}
no_key() {  # KEY: neither hive has it
  ! wine reg query "HKLM\\$1" >/dev/null 2>&1 && ! wine reg query "HKCU\\$1" >/dev/null 2>&1
}
verb_converts() {  # KEY ARGUMENT_PATH FOLDER [LIBRARY]: the verb's command as Explorer runs it
  local command program
  command=$(default_value "$1\\command") || return 1
  # "PROGRAM" "%1": the program, and the path in place of %1 or %V.
  program=$(sed 's/^"\([^"]*\)".*/\1/' <<<"$command")
  [[ $command == "\"$program\" \"%1\"" || $command == "\"$program\" \"%V\"" ]] || return 1
  rm -f "$3/tsca.hpj" "$3/tsca.txt"
  # Explorer starts a verb in a folder of its own choosing (for a folder,
  # the parent): here another one, so only the launcher can get it right.
  (cd "$scratch" && wine "$program" "$2" >/dev/null 2>&1) &&
    cmp -s "$3/tsca.hpj" "${4:-$top/tests/golden/tsca.hpj}"
}
gone() {  # FOLDER: the uninstaller runs on after its own start
  for _ in $(seq 100); do
    [[ ! -e $1/tsca.exe && ! -e $1/Uninstall.exe ]] && return 0
    sleep 0.2
  done
  return 1
}

zip=$(ls "$build"/tsca-*-win64.zip)
installer=$(ls "$build"/tsca-*-win64.exe)
check "SHA256SUMS match the ZIP and the installer" \
  bash -c "cd '$build' && sha256sum --quiet -c SHA256SUMS"

mkdir "$scratch/unzipped"
(cd "$scratch/unzipped" && unzip -q "$zip")
portable=$(ls -d "$scratch"/unzipped/tsca-*-win64)
for file in tsca.exe tsca-convert.exe README.txt LICENSE.txt tsca.html; do
  check "ZIP holds $file" test -f "$portable/$file"
done
check "unzipped tsca-convert.exe converts the sample" converts_sample "$portable/tsca-convert.exe"
crlf_only() {  # FILE: every line ends in CR LF
  python3 -c 'import re, sys; sys.exit(re.search(rb"(?<!\r)\n", open(sys.argv[1], "rb").read()) is not None)' "$1"
}
for file in README.txt LICENSE.txt; do
  check "ZIP's $file has CR LF line ends" crlf_only "$portable/$file"
done
check "README.txt says where to report problems" grep -q "^Reporting problems" "$portable/README.txt"
check "README.txt names the supported Windows" grep -q "Windows 8.1, Windows 10 and Windows 11" \
  "$portable/README.txt"
utf16_in() {  # TEXT FILE: the file holds TEXT in UTF-16
  python3 -c 'import sys; sys.exit(sys.argv[1].encode("utf-16-le") not in open(sys.argv[2], "rb").read())' "$1" "$2"
}
for program in tsca.exe tsca-convert.exe tsca-here.exe; do
  check "$program's version resource has a copyright line" \
    utf16_in "Copyright (c) The tsca developers" "$portable/$program"
done

# The manifests name Windows 8.1 as the oldest system: no executable may
# import a function it lacks, or the loader refuses to start the program.
# The functions newer than Windows 8.1 that these programs could reach, each
# with the first system that has it, as the "Minimum supported client" of
# Microsoft's Win32 API reference gives it: Windows 10 1607 for the first
# eleven (user32's per-monitor DPI calls, kernel32's thread descriptions),
# Windows 10 1703 for SetProcessDpiAwarenessContext, Windows 10 for
# GetSystemCpuSetInformation and Windows 10 1803 for VirtualAlloc2 and
# MapViewOfFile3.
newer_than_8_1="GetDpiForSystem GetDpiForWindow GetSystemMetricsForDpi AdjustWindowRectExForDpi
  SystemParametersInfoForDpi EnableNonClientDpiScaling SetThreadDpiAwarenessContext
  GetThreadDpiAwarenessContext GetWindowDpiAwarenessContext SetThreadDescription
  GetThreadDescription SetProcessDpiAwarenessContext GetSystemCpuSetInformation VirtualAlloc2
  MapViewOfFile3"
imports_only_8_1() {  # EXECUTABLE
  local imported function
  imported=$(x86_64-w64-mingw32-objdump -p "$1" | awk '/The Import Tables/ {on = 1} on {print $NF}')
  for function in $newer_than_8_1; do
    if grep -qx "$function" <<<"$imported"; then
      echo "$1 imports $function" >&2
      return 1
    fi
  done
  # A check that reads nothing would pass anything.
  grep -qx CloseHandle <<<"$imported"
}
for program in tsca.exe tsca-convert.exe tsca-here.exe; do
  check "$program imports nothing newer than Windows 8.1" imports_only_8_1 "$portable/$program"
done

# Every size Windows' views ask for, the largest as a PNG of 8 bits a
# channel, as the icon format wants it: read back from the executables.
icon_as_windows_wants() {  # EXECUTABLE
  local icons
  icons=$(mktemp -d "$scratch/icons-XXXXXX")
  wrestool -x -t14 -o "$icons" "$1" && python3 - "$icons"/*.ico <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
count = struct.unpack_from("<HHH", data)[2]
sizes = {}
for i in range(count):
    width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
    sizes[width or 256] = data[offset:offset + size]
wanted = {16, 20, 24, 32, 40, 48, 64, 256}
if not wanted <= set(sizes):
    sys.exit(f"sizes {sorted(sizes)} lack {sorted(wanted - set(sizes))}")
large = sizes[256]
if large[:8] != b"\x89PNG\r\n\x1a\n" or large[24:26] != b"\x08\x06":
    sys.exit("the 256-pixel image is no 8-bit RGBA PNG")
PY
}
for program in tsca.exe tsca-convert.exe tsca-here.exe; do
  check "$program carries every icon size" icon_as_windows_wants "$portable/$program"
done

# An install that an earlier, stopped run left behind would make the
# installer ask about it.
for hive in HKLM HKCU; do
  wine reg delete "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\tsca" /f \
    >/dev/null 2>&1 || true
done

# Wine quotes an argument that holds a space, which NSIS's /D= does not take.
target='C:\tsca-package-test'
installed="$WINEPREFIX/drive_c/tsca-package-test"
check "installer runs silently" wine "$installer" /S "/D=$target"
for file in tsca.exe tsca-convert.exe README.txt Uninstall.exe; do
  check "installed $file" test -f "$installed/$file"
done
# One package run: the same programs in the ZIP and from the installer.
for program in tsca.exe tsca-convert.exe tsca-here.exe; do
  check "the installed $program is the ZIP's, byte for byte" cmp "$installed/$program" "$portable/$program"
done
menu_entry() {  # NAME.lnk
  find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name "$1" | grep -q .
}
check "Start-menu entry asks for a folder" menu_entry TSCA.lnk
check "Start-menu command prompt" menu_entry "TSCA command prompt.lnk"
check "Start-menu entry opens the page" menu_entry "TSCA in the browser.lnk"
check "Start-menu folder without a version" \
  test -z "$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name '*1.0*')"
for file in tsca-here.exe LICENSE.txt tsca.html; do
  check "installed $file" test -f "$installed/$file"
done
for file in README.txt LICENSE.txt; do
  check "installed $file has CR LF line ends" crlf_only "$installed/$file"
done
prompt_starts_in_documents() {
  local shortcut
  shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name "TSCA command prompt.lnk")
  [[ -n $shortcut ]] && { utf16_in 'Documents' "$shortcut" || grep -q 'Documents' "$shortcut"; }
}
check "the command prompt starts in Documents" prompt_starts_in_documents
for program in tsca.exe tsca-convert.exe tsca-here.exe; do
  check "$program has its manifest" grep -q longPathAware "$installed/$program"
done

file_verb='Software\Classes\SystemFileAssociations\.dat\shell\tsca.convert'
folder_verb='Software\Classes\Directory\shell\tsca.convert'
background_verb='Software\Classes\Directory\Background\shell\tsca.convert'
check "verb on tscainv.dat" test "$(default_value "$file_verb")" = "Convert with TSCA"
check "the verb applies to tscainv.dat alone" \
  grep -q 'System.FileName:="tscainv.dat"' <<<"$(value "$file_verb" AppliesTo)"
check "verb on folders" test "$(default_value "$folder_verb")" = "Convert the TSCA listing here"
check "verb on a folder's background" \
  test "$(default_value "$background_verb")" = "Convert the TSCA listing here"
check "no verb of ours on other .dat files" no_key 'Software\Classes\.dat\shell\tsca.convert'
csv_verb='Software\Classes\SystemFileAssociations\.csv\shell\tsca.convert'
zip_verb='Software\Classes\SystemFileAssociations\.zip\shell\tsca.convert'
for verb in "$csv_verb" "$zip_verb"; do
  check "verb on ${verb#*Associations\\}" test "$(default_value "$verb")" = "Convert with TSCA"
done
for type in .csv .zip; do
  check "the $type files' default verb is not ours" \
    test "$(default_value "Software\Classes\SystemFileAssociations\\$type\\shell")" != tsca.convert
done
mkdir -p "$scratch/listing"
cp "$top/examples/tscainv.dat" "$scratch/listing/"
listing_dos="Z:${scratch//\//\\}\\listing"
check "the file verb converts in the listing's folder" \
  verb_converts "$file_verb" "$listing_dos\\tscainv.dat" "$scratch/listing"
check "the folder verb converts in that folder" \
  verb_converts "$folder_verb" "$listing_dos" "$scratch/listing"
check "the background verb converts in that folder" \
  verb_converts "$background_verb" "$listing_dos" "$scratch/listing"
mkdir -p "$scratch/download"
(cd "$scratch/download" && cp "$top/examples/TSCAINV_122026.csv" . &&
  wine "$installed/tsca-convert.exe" -q -o table.hpj -s table.txt TSCAINV_122026.csv &&
  zip -q "TSCA download.zip" TSCAINV_122026.csv && rm TSCAINV_122026.csv table.txt)
check "the .zip verb converts the agency's download beside it" \
  verb_converts "$zip_verb" "Z:${scratch//\//\\}\\download\\TSCA download.zip" \
  "$scratch/download" "$scratch/download/table.hpj"

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\tsca'
check "Add/Remove Programs: EstimatedSize" grep -q "REG_DWORD" <<<"$(value "$uninstall_key" EstimatedSize)"
check "Add/Remove Programs: NoModify" grep -q "REG_DWORD *0x1" <<<"$(value "$uninstall_key" NoModify)"
check "Add/Remove Programs: NoRepair" grep -q "REG_DWORD *0x1" <<<"$(value "$uninstall_key" NoRepair)"
check "Add/Remove Programs: InstallLocation" \
  grep -qi 'tsca-package-test' <<<"$(value "$uninstall_key" InstallLocation)"
check "Add/Remove Programs: HelpLink is the installed README" \
  grep -qi 'tsca-package-test\\README.txt' <<<"$(value "$uninstall_key" HelpLink)"
nsi="$build/_CPack_Packages/win64/NSIS/project.nsi"
license_page() {
  local file
  file=$(sed -n 's/^ *!insertmacro MUI_PAGE_LICENSE "\(.*\)"/\1/p' "$nsi")
  [[ -n $file ]] && head -n 1 "$file" | grep -q "MIT License"
}
check "the licence page shows the MIT licence" license_page
check "the installer has a version resource" python3 -c '
import sys; data = open(sys.argv[1], "rb").read()
sys.exit(0 if "tsca installer".encode("utf-16-le") in data else 1)' "$installer"
check "installed tsca-convert.exe converts the sample" converts_sample "$installed/tsca-convert.exe"
# An uninstaller that outlived its install (one an older installer left
# behind) must not take the next install's keys with it.
mkdir -p "$WINEPREFIX/drive_c/stale"
cp "$installed/Uninstall.exe" "$WINEPREFIX/drive_c/stale/"
# A second install elsewhere replaces the first whole, its uninstaller too.
second='C:\tsca-package-test-2'
check "installing again elsewhere runs silently" wine "$installer" /S "/D=$second"
check "the first install's folder is gone, its uninstaller too" \
  test ! -e "$installed/tsca.exe" -a ! -e "$installed/Uninstall.exe"
check "the install's key names the second install" \
  grep -qi 'tsca-package-test-2' <<<"$(value "$uninstall_key" InstallLocation)"
installed="$WINEPREFIX/drive_c/tsca-package-test-2"
target=$second
check "the second install is there" test -f "$installed/tsca.exe"
check "a stale uninstaller runs" wine 'C:\stale\Uninstall.exe' /S
gone "$WINEPREFIX/drive_c/stale" || true
check "after it, the second install's entry stands" \
  grep -qi 'tsca-package-test-2' <<<"$(value "$uninstall_key" InstallLocation)"
check "after it, the second install's verb converts" \
  verb_converts "$folder_verb" "$listing_dos" "$scratch/listing"
check "after it, the second install's Start-menu entry stands" menu_entry TSCA.lnk
check "uninstaller runs silently" wine "$target\\Uninstall.exe" /S
check "uninstalled" gone "$installed"
all_removed() {  # WHAT: every key and entry of an install is gone
  local key
  for key in "$file_verb" "$csv_verb" "$zip_verb" "$folder_verb" "$background_verb" \
      "$uninstall_key"; do
    check "$1: removed $key" no_key "$key"
  done
  check "$1: Start-menu entries removed" \
    test -z "$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name '*TSCA*.lnk')"
}
all_removed "all users"

# For the current user: no administrator rights asked, the user's own
# programs folder, keys under HKCU only.
# Another program's key among the parents a per-user install makes: a
# default value and nothing else, as Windows keeps on its own shell keys.
wine reg add 'HKCU\Software\Classes\Directory\shell' /ve /d none /f >/dev/null 2>&1
check "installing for the current user runs silently" wine "$installer" /S /CurrentUser
per_user=$(find "$WINEPREFIX/drive_c/users" -path '*AppData/Local/Programs/tsca/tsca.exe' | head -n 1)
check "installed for the current user under AppData\\Local\\Programs" test -n "$per_user"
check "the entry is under HKCU" bash -c "wine reg query 'HKCU\\$uninstall_key' >/dev/null 2>&1"
check "nothing under HKLM" bash -c "! wine reg query 'HKLM\\$uninstall_key' >/dev/null 2>&1"
check "the current user's verb converts" verb_converts "$folder_verb" "$listing_dos" "$scratch/listing"
check "the current user's Start-menu entry" menu_entry TSCA.lnk
# An install for all users finds the current user's and replaces it.
check "installing for all users over it" wine "$installer" /S /AllUsers
check "the current user's install is gone" test ! -e "$per_user"
check "the entry is under HKLM now" bash -c "wine reg query 'HKLM\\$uninstall_key' >/dev/null 2>&1"
check "nothing under HKCU now" bash -c "! wine reg query 'HKCU\\$uninstall_key' >/dev/null 2>&1"
for key in 'Software\Classes\SystemFileAssociations' 'Software\Classes\Directory\Background'; do
  check "the parent key HKCU\\$key the per-user install made is gone" \
    bash -c "! wine reg query 'HKCU\\$key' >/dev/null 2>&1"
done
check "the parent key another program holds a value in stands" \
  bash -c "wine reg query 'HKCU\\Software\\Classes\\Directory\\shell' /ve 2>/dev/null | grep -q none"
wine reg delete 'HKCU\Software\Classes\Directory' /f >/dev/null 2>&1
all_users=$(value "$uninstall_key" InstallLocation | sed 's/^.*REG_SZ *//')
check "uninstalling for all users" wine "$all_users\\Uninstall.exe" /S
for _ in $(seq 100); do no_key "$uninstall_key" && break; sleep 0.2; done
all_removed "both modes"

# A per-user install whose folder was deleted by hand: the next install
# removes what is left of it.
check "installing for the current user again" wine "$installer" /S /CurrentUser
per_user=$(find "$WINEPREFIX/drive_c/users" -path '*AppData/Local/Programs/tsca/tsca.exe' | head -n 1)
rm -rf "$(dirname "$per_user")"
check "installing for all users over a deleted one" wine "$installer" /S /AllUsers
check "the deleted install's entry is gone from HKCU" \
  bash -c "! wine reg query 'HKCU\\$uninstall_key' >/dev/null 2>&1"
check "the deleted install's verbs are gone from HKCU" \
  bash -c "! wine reg query 'HKCU\\$folder_verb' >/dev/null 2>&1"
check "the deleted install's Start-menu entries are gone" \
  test -z "$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu*' -name '*TSCA*.lnk')"
check "the new install's verb converts" verb_converts "$folder_verb" "$listing_dos" "$scratch/listing"
all_users=$(value "$uninstall_key" InstallLocation | sed 's/^.*REG_SZ *//')
wine "$all_users\\Uninstall.exe" /S
for _ in $(seq 100); do no_key "$uninstall_key" && break; sleep 0.2; done
all_removed "after the deleted install"

# The same commit linked again in another folder: the same bytes, with no
# path of either folder in them.
rebuild="$scratch/elsewhere/build"
cmake -S "$top" -B "$rebuild" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTSCA_TESTS=OFF -DTSCA_DESKTOP=OFF >/dev/null
cmake --build "$rebuild" --target tsca-convert -- --quiet
check "tsca-convert.exe linked in another folder is the same bytes" \
  cmp "$build/cli/tsca-convert.exe" "$rebuild/cli/tsca-convert.exe"
check "no build folder's path in tsca-convert.exe" \
  bash -c '! grep -qa -e "$1" -e "$2" "$3"' _ "$build" "$top" "$build/cli/tsca-convert.exe"

report_checks "windows packages"
