#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks the installed tree, then
# builds the Debian package and inspects it; as root in CI it also installs
# the package with apt-get and runs the installed converter.
# Usage: tests/install_test.sh BUILD_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tsca-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0
check() {  # DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $what" >&2
    failed=$((failed + 1))
  fi
}
same_as_golden() {  # FOLDER
  cmp -s "$1/tsca.hpj" "$top/tests/golden/tsca.hpj" &&
    diff <(tail -n +2 "$1/tsca.txt") <(tail -n +2 "$top/tests/golden/tsca.txt") >/dev/null
}
renders_cleanly() {  # MANPAGE
  [[ -z $(groff -ww -z -man "$1" 2>&1) ]] &&
    MANWIDTH=80 man -l "$1" 2>&1 >/dev/null | { ! grep -q .; }
}

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/tsca bin/tsca-convert share/applications/tsca.desktop \
    share/man/man1/tsca.1 share/man/man1/tsca-convert.1; do
  check "installed $file" test -f "$prefix/$file"
done
for size in 16 32 48 64 128 256; do
  check "icon ${size}x$size" test -f "$prefix/share/icons/hicolor/${size}x$size/apps/tsca.png"
done
check "tsca-convert --version" test "$("$prefix/bin/tsca-convert" --version)" = "tsca-convert $version"
mkdir "$scratch/run"
cp "$top/examples/tscainv.dat" "$scratch/run/"
(cd "$scratch/run" && "$prefix/bin/tsca-convert" -q)
check "installed tsca-convert converts the sample" same_as_golden "$scratch/run"
rm "$scratch/run"/tsca.*
(cd "$scratch/run" && env -u DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$prefix/bin/tsca")
check "installed tsca converts the sample" same_as_golden "$scratch/run"
check "desktop entry is valid" desktop-file-validate "$prefix/share/applications/tsca.desktop"
check "tsca(1) renders" renders_cleanly "$prefix/share/man/man1/tsca.1"
check "tsca-convert(1) renders" renders_cleanly "$prefix/share/man/man1/tsca-convert.1"

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" >cpack.log 2>&1) ||
  { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/tsca_*.deb)
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/tsca ./usr/bin/tsca-convert ./usr/share/applications/tsca.desktop \
    ./usr/share/man/man1/tsca.1 ./usr/share/icons/hicolor/48x48/apps/tsca.png; do
  check "package holds $file" grep -q " $file\$" <<<"$contents"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6; do
  check "package depends on $library" grep -q "$library" <<<"$depends"
done
check "package version" test "$(dpkg-deb -f "$deb" Version)" = "$version"
check "package description" grep -q "JCAMP-DX" <<<"$(dpkg-deb -I "$deb")"

if [[ ${CI:-} == true && $(id -u) -eq 0 ]]; then
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb" >/dev/null 2>&1
  rm "$scratch/run"/tsca.*
  (cd "$scratch/run" && /usr/bin/tsca-convert -q)
  check "apt-installed tsca-convert converts the sample" same_as_golden "$scratch/run"
  apt-get -o DPkg::Lock::Timeout=600 remove -y -qq tsca >/dev/null 2>&1
fi

echo "install: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
