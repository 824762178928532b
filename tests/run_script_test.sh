#!/usr/bin/env bash
# The main job as a new user without root meets it: scripts/run.sh in a copy
# of the sources owned by nobody, on a machine that has the main job's
# packages and none of the tests' (a stand-in dpkg-query says so), and
# scripts/run.sh on a folder it cannot convert.
# Usage: tests/run_script_test.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tsca-run-script-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=checks.sh
source "$top/tests/checks.sh"
chmod 755 "$scratch"

# The main job's list, as scripts/setup.sh has it: only these are installed.
mkdir "$scratch/bin"
cat > "$scratch/bin/dpkg-query" <<'EOF'
#!/bin/sh
for package in cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev zlib1g-dev libisal-dev; do
  [ "$package" = "$3" ] && { printf 'install ok installed'; exit 0; }
done
exit 1
EOF
chmod 755 "$scratch/bin/dpkg-query"

mkdir "$scratch/src"
git -C "$top" ls-files -z | (cd "$top" && xargs -0 cp --parents -t "$scratch/src")
chown -R 65534:65534 "$scratch/src"
mkdir "$scratch/home" "$scratch/empty"
chown 65534:65534 "$scratch/home" "$scratch/empty"

as_user() {  # COMMAND...: as nobody, with the stand-in first on PATH
  local command=("$@")
  if [[ $(id -u) -eq 0 ]]; then
    command=(setpriv --reuid=65534 --regid=65534 --clear-groups -- "${command[@]}")
  fi
  env -i PATH="$scratch/bin:/usr/bin:/bin" HOME="$scratch/home" TMPDIR="$scratch/home" \
    "${command[@]}"
}

output=$(as_user "$scratch/src/scripts/run.sh" 2>&1) && status=0 || status=$?
check "run.sh converts the sample as nobody with the main job's packages only" \
  test "$status" -eq 0
check "run.sh shows the summary" grep -q "Total examined: 40" <<<"$output"
check "run.sh names the library it wrote" grep -q "^Library: .*/tsca.hpj$" <<<"$output"
check "run.sh built no test" test ! -e "$scratch/src/build/release/conversion/conversion_tests"
[[ $status -eq 0 ]] || echo "$output" >&2

output=$(as_user "$scratch/src/scripts/run.sh" --table 2>&1) && status=0 || status=$?
check "run.sh --table converts the sample table" test "$status" -eq 0
check "run.sh --table shows the table's summary" grep -q "Total exported: 20" <<<"$output"

output=$(as_user "$scratch/src/scripts/setup.sh" test 2>&1) && status=0 || status=$?
check "setup.sh test as nobody stops" test "$status" -eq 1
check "setup.sh test asks for the tests' packages" grep -q "apt-get.* wine " <<<"$output"
check "setup.sh test does not ask again for the main job's" \
  bash -c '! grep -q "apt-get.* qt6-base-dev" <<<"$1"' _ "$output"

output=$(as_user "$scratch/src/scripts/run.sh" --help 2>&1) && status=0 || status=$?
check "run.sh --help succeeds" test "$status" -eq 0
check "run.sh --help prints its usage" grep -q "^Usage: scripts/run.sh" <<<"$output"
for arguments in "--table $scratch/empty" "--bogus" "a b"; do
  # shellcheck disable=SC2086
  output=$(as_user "$scratch/src/scripts/run.sh" $arguments 2>&1) && status=0 || status=$?
  check "run.sh $arguments is a usage error" test "$status" -eq 2
  check "run.sh $arguments shows the usage" grep -q "^Usage: scripts/run.sh" <<<"$output"
done

# A table and a ZIP given as files: converted beside them.
mkdir "$scratch/given"
cp "$top/examples/TSCAINV_122026.csv" "$scratch/given/"
(cd "$scratch/given" && zip -q download.zip TSCAINV_122026.csv && mkdir zipped && mv download.zip zipped/)
chown -R 65534:65534 "$scratch/given"
for file in "$scratch/given/TSCAINV_122026.csv" "$scratch/given/zipped/download.zip"; do
  output=$(as_user "$scratch/src/scripts/run.sh" "$file" 2>&1) && status=0 || status=$?
  check "run.sh $(basename "$file") converts it" test "$status" -eq 0
  check "run.sh $(basename "$file") writes beside it" test -s "$(dirname "$file")/tsca.hpj"
  check "run.sh $(basename "$file") shows its summary" grep -q "Total exported: 20" <<<"$output"
done

# Each job's list as setup.sh asks for it where nothing is installed: each
# package once, and the Windows programs without Qt.
mkdir "$scratch/none"
printf '#!/bin/sh\nexit 1\n' > "$scratch/none/dpkg-query"
chmod 755 "$scratch/none/dpkg-query"
once() {  # WORDS: no word twice
  test -z "$(tr ' ' '\n' <<<"$1" | grep -v '^$' | sort | uniq -d)"
}
for job in run web deb windows package test; do
  asked=$(setpriv --reuid=65534 --regid=65534 --clear-groups -- env -i \
    PATH="$scratch/none:/usr/bin:/bin" "$top/scripts/setup.sh" "$job" 2>&1 |
    sed -n 's/^ *apt-get update && apt-get install -y --no-install-recommends //p') || true
  check "setup.sh $job asks for something" test -n "$asked"
  check "setup.sh $job asks for each package once" once "$asked"
  if [[ $job == windows || $job == web ]]; then
    check "setup.sh $job asks for no Qt" bash -c '! grep -q qt6 <<<"$1"' _ "$asked"
  fi
done

for folder in "$scratch/no-such-folder" "$scratch/empty"; do
  output=$(as_user "$scratch/src/scripts/run.sh" "$folder" 2>&1) && status=0 || status=$?
  check "run.sh $(basename "$folder") fails" test "$status" -eq 1
  check "run.sh $(basename "$folder") says why" grep -q "^run.sh: $folder" <<<"$output"
  check "run.sh $(basename "$folder") names no library" \
    bash -c '! grep -q "^Library:" <<<"$1"' _ "$output"
done
report_checks "run script"
