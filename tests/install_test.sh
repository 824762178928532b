#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks the installed tree, opens
# a listing from it the way a file manager does, then inspects the two Debian
# packages that scripts/package.sh made in it with lintian; as root in CI it
# also installs the packages with apt-get and runs the installed converter.
# Usage: tests/install_test.sh BUILD_DIR   (build/package-deb)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tsca-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=checks.sh
source "$top/tests/checks.sh"
same_as_golden() {  # FOLDER
  cmp -s "$1/tsca.hpj" "$top/tests/golden/tsca.hpj" &&
    diff <(tail -n +2 "$1/tsca.txt") <(tail -n +2 "$top/tests/golden/tsca.txt") >/dev/null
}
renders_cleanly() {  # MANPAGE.gz
  [[ -z $(zcat "$1" | groff -ww -z -man 2>&1) ]] &&
    [[ -z $(zcat "$1" | mandoc -Tlint -W warning 2>&1) ]] &&
    MANWIDTH=80 man -l "$1" 2>&1 >/dev/null | { ! grep -q .; }
}
lintian_clean() {  # PACKAGE.deb: no error and no warning
  local tags
  tags=$(lintian --tag-display-limit 0 "$1" 2>/dev/null | grep -E '^[EW]: ' || true)
  [[ -z $tags ]] || { echo "$tags" >&2; return 1; }
}
opens_from_file_manager() {  # PREFIX FOLDER [FILE [DATA_DIRS]]: gio open on FOLDER/FILE
  # What the packages' triggers do on a real system.
  update-mime-database "$1/share/mime" >/dev/null 2>&1 &&
    update-desktop-database "$1/share/applications" &&
    XDG_DATA_DIRS="${4:-$1/share:/usr/share}" XDG_DATA_HOME="$scratch/data-home" \
      PATH="$1/bin:$PATH" xvfb-run -a sh -c '
        gio open "$0/$1" || exit 1
        # gio hands the file to the program and returns; wait for the run,
        # by the tsca working in this folder, not any tsca of the machine.
        folder=$(cd "$0" && pwd -P)
        running() {
          for pid in $(pgrep -x tsca); do
            [ "$(readlink "/proc/$pid/cwd")" = "$folder" ] && return 0
          done
          return 1
        }
        for _ in $(seq 300); do
          [ -s "$0/tsca.txt" ] && ! running && exit 0
          sleep 0.1
        done
        exit 1' "$2" "${3:-tscainv.dat}"
}
opens_listing() {  # PREFIX FOLDER
  opens_from_file_manager "$1" "$2" && same_as_golden "$2"
}
# GLib weighs a glob such as TSCAINV_*.csv only where no "*.csv" matched, so
# beside the system's types it stays text/csv there (Qt's database weighs
# it); the type and its handler are checked on the package's types alone.
opens_table() {  # PREFIX FOLDER: its TSCAINV_122026.csv, as tsca-convert converts it
  opens_from_file_manager "$1" "$2" TSCAINV_122026.csv "$1/share" &&
    cmp -s "$2/tsca.hpj" "$scratch/table.hpj"
}
table_type() {  # PREFIX FILE
  XDG_DATA_DIRS="$1/share" gio info -a standard::content-type "$2" |
    grep -q "application/x-tsca-inventory-table"
}
no_handler() {  # PREFIX TYPE: no desktop entry of ours opens every file of TYPE
  ! XDG_DATA_DIRS="$1/share:/usr/share" XDG_DATA_HOME="$scratch/data-home" gio mime "$2" 2>&1 |
    grep -q tsca.desktop
}

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/tsca bin/tsca-convert share/applications/tsca.desktop \
    share/man/man1/tsca.1.gz share/man/man1/tsca-convert.1.gz \
    share/mime/packages/tsca-listing.xml share/bash-completion/completions/tsca-convert \
    share/doc/tsca/copyright share/doc/tsca-convert/changelog.gz; do
  check "installed $file" test -f "$prefix/$file"
done
for size in 16 32 48 64 128 256; do
  check "icon ${size}x$size" test -f "$prefix/share/icons/hicolor/${size}x$size/apps/tsca.png"
done
check "tsca-convert --version" test "$("$prefix/bin/tsca-convert" --version | head -n 1)" = "tsca-convert (tsca) $version"
check "tsca-convert --version names the licence" grep -q "^License MIT" <<<"$("$prefix/bin/tsca-convert" --version)"
mkdir "$scratch/run"
cp "$top/examples/tscainv.dat" "$scratch/run/"
(cd "$scratch/run" && "$prefix/bin/tsca-convert" -q)
check "installed tsca-convert converts the sample" same_as_golden "$scratch/run"
rm "$scratch/run"/tsca.*
(cd "$scratch/run" && env -u DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$prefix/bin/tsca")
check "installed tsca converts the sample" same_as_golden "$scratch/run"
check "desktop entry is valid" desktop-file-validate "$prefix/share/applications/tsca.desktop"
check "tsca(1) renders" renders_cleanly "$prefix/share/man/man1/tsca.1.gz"
check "tsca-convert(1) renders" renders_cleanly "$prefix/share/man/man1/tsca-convert.1.gz"
mkdir "$scratch/elsewhere"
cp "$top/examples/tscainv.dat" "$scratch/elsewhere/"
check "opening a listing from a file manager converts it in its folder" \
  opens_listing "$prefix" "$scratch/elsewhere"
mkdir "$scratch/downloads"
cp "$top/examples/TSCAINV_122026.csv" "$scratch/downloads/"
"$prefix/bin/tsca-convert" -q -o "$scratch/table.hpj" -s /dev/null "$top/examples/TSCAINV_122026.csv"
check "opening the agency's table from a file manager converts it beside it" \
  opens_table "$prefix" "$scratch/downloads"
check "the agency's table is a type of its own" \
  table_type "$prefix" "$scratch/downloads/TSCAINV_122026.csv"
for type in text/csv application/zip; do
  check "tsca is no handler of every $type" no_handler "$prefix" "$type"
done

desktop_deb=$(ls "$build"/tsca_*.deb)
cli_deb=$(ls "$build"/tsca-convert_*.deb)
holds() {  # PACKAGE FILE
  grep -q " $2\$" <<<"$(dpkg-deb -c "$1")"
}
for file in ./usr/bin/tsca-convert ./usr/share/man/man1/tsca-convert.1.gz \
    ./usr/share/bash-completion/completions/tsca-convert ./usr/share/doc/tsca-convert/copyright \
    ./usr/share/doc/tsca-convert/changelog.gz; do
  check "tsca-convert package holds $file" holds "$cli_deb" "$file"
done
for file in ./usr/bin/tsca ./usr/share/applications/tsca.desktop ./usr/share/man/man1/tsca.1.gz \
    ./usr/share/icons/hicolor/48x48/apps/tsca.png ./usr/share/mime/packages/tsca-listing.xml \
    ./usr/share/doc/tsca/copyright ./usr/share/tsca/tsca.html; do
  check "tsca package holds $file" holds "$desktop_deb" "$file"
done
check "tsca package leaves the converter to its own package" \
  bash -c "! grep -q ' ./usr/bin/tsca-convert\$' <<<\"\$(dpkg-deb -c '$desktop_deb')\""
for library in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6; do
  check "tsca depends on $library" grep -q "$library" <<<"$(dpkg-deb -f "$desktop_deb" Depends)"
done
# For servers: nothing of Qt or X.
check "tsca-convert depends on neither Qt nor X" \
  bash -c "! grep -qiE 'qt|x11|xcb' <<<\"\$(dpkg-deb -f '$cli_deb' Depends)\""
for deb in "$cli_deb" "$desktop_deb"; do
  check "$(basename "$deb") version" test "$(dpkg-deb -f "$deb" Version)" = "$version"
  check "$(basename "$deb") is lintian-clean" lintian_clean "$deb"
done

if [[ ${CI:-} == true && $(id -u) -eq 0 ]]; then
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$cli_deb" "$desktop_deb" >/dev/null 2>&1
  rm -f "$scratch/run"/tsca.*
  (cd "$scratch/run" && /usr/bin/tsca-convert -q)
  check "apt-installed tsca-convert converts the sample" same_as_golden "$scratch/run"
  apt-get -o DPkg::Lock::Timeout=600 remove -y -qq tsca tsca-convert >/dev/null 2>&1
fi

report_checks "install"
