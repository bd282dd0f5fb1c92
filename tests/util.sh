# What the shell tests share; sourced. Sets up a scratch folder, $work, removed on exit, counts
# failures (a test ends with `finish`), and gives the game's texts as the tests expect them.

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

# text NAME [MARK]: one of the game's texts, as e2e/compose.py holds it.
text() { python3 "$(dirname "${BASH_SOURCE[0]}")/e2e/compose.py" --text "$@"; }

# shown NAME [MARK]: the first line of that text that shows, without the space around it.
shown() { text "$@" | sed -n '/[^[:space:]]/{s/^[[:space:]]*//;s/[[:space:]]*$//;p;q;}'; }
