# Sourced by the end-to-end scripts: named checks that count their failures.
failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if ! "$@" >/dev/null 2>&1; then
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
