# What the shell tests share; sourced. Sets up a scratch folder, $work, removed on exit, and
# counts failures: a test ends with `finish`.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

finish() {
  [ "$failures" -eq 0 ]
}
