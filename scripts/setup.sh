#!/usr/bin/env bash
# Installs the Debian packages that one job of tsca needs: "run" (the
# default) builds and runs both programs; "web" builds the page; "deb" the
# Debian packages and "windows" the Windows ones (scripts/package.sh),
# "package" both; "test" adds everything the tests need, and the pinned npm
# packages. Quiet and quick when everything is there already; as a non-root
# user it prints the command to run instead.
# Usage: scripts/setup.sh [run|web|deb|windows|package|test]
set -euo pipefail
job=${1:-run}
case $job in
  run|web|deb|windows|package|test) ;;
  *) echo "Usage: scripts/setup.sh [run|web|deb|windows|package|test]" >&2; exit 2 ;;
esac

case $job in
  # The page, and the Windows programs cross-built: no Qt, no host libraries.
  web | windows) packages=(cmake ninja-build) ;;
  *)
    packages=(
      # building and running both programs
      cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev
      # the inflating of the agency's ZIP: zlib, and ISA-L where it is faster
      zlib1g-dev libisal-dev
    )
    ;;
esac
if [[ $job != run ]]; then
  # the page, alone and inside every package
  packages+=(emscripten)
fi
if [[ $job == deb || $job == package || $job == test ]]; then
  packages+=(
    # the Debian tools
    dpkg-dev file
  )
fi
if [[ $job == windows || $job == package || $job == test ]]; then
  packages+=(
    # the cross build, which runs its programs under Wine; the installer;
    # the icons
    g++-mingw-w64-x86-64-posix wine wine64 nsis imagemagick libz-mingw-w64-dev
  )
fi
if [[ $job == test ]]; then
  packages+=(
    # tests, fuzzing, sanitizers, benchmarks
    libxcb1-dev libgtest-dev libbenchmark-dev clang libclang-rt-14-dev locales-all python3
    gawk hyperfine time valgrind faketime strace clang-format
    # JSpecView, a strict JCAMP-DX reader, through its Java API; RDKit and
    # periodictable, the references for the masses
    libjmol-java default-jdk-headless python3-rdkit python3-periodictable
    # the desktop program under a real X server
    xvfb xauth openbox xdotool wmctrl x11-utils
    # and under a real Wayland compositor
    weston qt6-wayland
    # installing and packaging, and opening a listing as a file manager does
    desktop-file-utils groff-base man-db mandoc lintian
    shared-mime-info libglib2.0-bin procps bash-completion
    # the Windows programs: GoogleTest's sources, the icons' and the
    # installer's checks
    googletest unzip icoutils
    # archives made by another program than Python's zipfile
    zip
    # the page: Debian's Chromium and Firefox ESR run it
    chromium firefox-esr
  )
fi
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
# Node.js may come from elsewhere than Debian; only its presence matters.
if [[ $job == test ]] && { ! command -v node >/dev/null || ! command -v npm >/dev/null; }; then
  missing+=(nodejs npm)
fi
if [[ ${#missing[@]} -gt 0 ]]; then
  command="apt-get install -y --no-install-recommends ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    echo "Some packages are missing. Install them as root with:" >&2
    echo "  apt-get update && $command" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  # Another apt-get (an unattended upgrade, a second set-up) may hold the
  # lock for a while: wait for it rather than fail.
  lock=(-o DPkg::Lock::Timeout=600)
  apt-get "${lock[@]}" update -qq
  apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[[ $job == test ]] || exit 0
# The tests' npm packages at the versions their lock files pin: the
# JCAMP-DX reader, the client that drives Debian's Chromium and Firefox
# (puppeteer-core downloads no browser), and on x86-64 Node.js 18.19.0,
# Debian 12's own, which the readers' tests run under too.
tests="$(cd "$(dirname "$0")/.." && pwd)/tests"
folders=("$tests/jcamp" "$tests/web")
[[ $(uname -m) == x86_64 ]] && folders+=("$tests/node18")
for folder in "${folders[@]}"; do
  if [[ ! -f $folder/node_modules/.package-lock.json ||
        $folder/package-lock.json -nt $folder/node_modules/.package-lock.json ]]; then
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
done
