#!/usr/bin/env bash
# Fails, naming them, when C++ files of the tree are not in .clang-format's
# form. Another clang-format than Debian 12's 14 formats some lines its own
# way: the check is then skipped with a message rather than failed.
# Usage: scripts/check_format.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
version=$(clang-format --version 2>/dev/null || true)
if [[ ! $version =~ version\ 14\. ]]; then
  echo "check_format.sh: skipped, clang-format 14 is needed (found: ${version:-none})" >&2
  exit 0
fi
unformatted=()
while IFS= read -r -d '' file; do
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')
if [[ ${#unformatted[@]} -gt 0 ]]; then
  echo "check_format.sh: not in .clang-format's form (git clang-format formats what you changed):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
