#!/usr/bin/env bash
# Sets up, builds, and converts with the desktop program tsca: without an
# argument a fresh copy of the bundled sample listing in a scratch folder,
# with --table the bundled sample of the agency's table there; given a
# FOLDER its tscainv.dat (or the one inventory table or ZIP in it), given a
# FILE (a listing, the agency's table or its ZIP) that file, the library and
# the summary written beside it. Installs and builds only what the two
# programs need.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<'EOF'
Usage: scripts/run.sh [FOLDER | FILE | --table]
Converts with the desktop program tsca, writing tsca.hpj and tsca.txt beside
the input, and shows the summary:
  (nothing)   a fresh copy of the sample listing examples/tscainv.dat
  --table     a fresh copy of the sample of the agency's table
  FOLDER      its tscainv.dat, or the one inventory table or ZIP in it
  FILE        a listing, the agency's table TSCAINV_MMYYYY.csv or its ZIP
  --help      show this help and exit
EOF
}

refuse() {  # MESSAGE: a usage error
  echo "run.sh: $1" >&2
  usage >&2
  exit 2
}

sample=$top/examples/tscainv.dat
input=
case $# in
  0) ;;
  1)
    case $1 in
      --help | -h) usage; exit 0 ;;
      --table) sample=$top/examples/TSCAINV_122026.csv ;;
      -*) refuse "unknown option $1" ;;
      *) input=$1 ;;
    esac
    ;;
  *) refuse "one FOLDER, FILE or --table at most" ;;
esac

# What is given is checked before anything is set up or built.
if [[ -n $input ]]; then
  if [[ -d $input ]]; then
    input=$(cd "$input" && pwd)
    if [[ ! -e $input/tscainv.dat ]] &&
      ! compgen -G "$input/[Tt][Ss][Cc][Aa][Ii][Nn][Vv]_*.[Cc][Ss][Vv]" >/dev/null &&
      ! compgen -G "$input/*.[Zz][Ii][Pp]" >/dev/null; then
      echo "run.sh: $input holds no tscainv.dat, nor an inventory table or ZIP" >&2
      exit 1
    fi
    folder=$input
  elif [[ -f $input ]]; then
    folder=$(cd "$(dirname "$input")" && pwd)
    input=$folder/$(basename "$input")
  else
    echo "run.sh: $input: no such file or folder" >&2
    exit 1
  fi
fi

"$top/scripts/setup.sh" run
"$top/scripts/build.sh" release -DCMAKE_BUILD_TYPE=Release -DTSCA_DESKTOP=ON -DTSCA_TESTS=OFF

if [[ -z $input ]]; then
  folder=$(mktemp -d "${TMPDIR:-/tmp}/tsca-run-XXXXXX")
  cp "$sample" "$folder/$(basename "$sample")"
  input=$folder/$(basename "$sample")
fi

# The desktop program shows its window where a display can be reached and
# runs without one otherwise; either way it exits when the run is done.
status=0
"$top/build/release/shell/tsca" "$input" 2> >(grep -v XDG_RUNTIME_DIR >&2) || status=$?
if [[ $status -ne 0 ]]; then
  echo "run.sh: tsca failed (status $status) on $input" >&2
  exit $status
fi
tr -d '\r' < "$folder/tsca.txt"
echo
echo "Input:   $input"
echo "Library: $folder/tsca.hpj"
echo "Summary: $folder/tsca.txt"
