# What the shell tests share; sourced. Sets up a scratch folder, $work, removed on exit, ends a
# test at its first failure, and gives the game's texts as the tests expect them.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The first failure ends the test, so that it shows at once and no later step waits on a
# state that cannot come.
fail() {
  echo "FAIL: $*"
  exit 1
}

# text NAME [MARK]: one of the game's texts, as tools/texts.py holds it.
text() { python3 "$(dirname "${BASH_SOURCE[0]}")/../tools/texts.py" --text "$@"; }

# shown NAME [MARK]: the first line of that text that shows, without the space around it.
shown() { text "$@" | sed -n '/[^[:space:]]/{s/^[[:space:]]*//;s/[[:space:]]*$//;p;q;}'; }
