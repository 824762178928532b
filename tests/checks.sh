# Sourced by the shell tests: `check DESCRIPTION COMMAND...` counts a check
# as passed when COMMAND succeeds and reports it when it fails;
# `report_checks NAME` prints the counts and fails when any check did.
passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $what" >&2
    failed=$((failed + 1))
  fi
}
report_checks() {
  echo "$1: $passed passed, $failed failed"
  [[ $failed -eq 0 ]]
}
