#!/usr/bin/env bash
# The game when its surroundings fail: input that cannot be read, output that cannot be
# written, a reader that goes away. Each run is bounded in time, so a hang fails the test.
#   faults.sh GAME CASES_DIR
set -uo pipefail

game=$1
cases=$2
. "$(dirname "$0")/util.sh"

# expect NAME STATUS STDERR COMMAND...: runs COMMAND with a bound; its status and standard error.
expect() {
  local name=$1 status=$2 errors=$3
  shift 3
  timeout 10 "$@" 2>"$work/err"
  local got=$?
  [ "$got" -eq "$status" ] || fail "$name: exit status $got, not $status"
  [ "$(cat "$work/err")" = "$errors" ] || fail "$name: standard error: $(cat "$work/err")"
  echo "ok: $name"
}

# Input that cannot be read ends the game as a quit: the first screen and the farewell.
expect "input closed" 0 "" bash -c '"$0" <&- >"$1"' "$game" "$work/out"
cmp -s "$work/out" "$cases/end-of-input-at-prompt.out" || fail "input closed: output differs"
expect "input a directory" 0 "" bash -c '"$0" </ >"$1"' "$game" "$work/out"
cmp -s "$work/out" "$cases/end-of-input-at-prompt.out" || fail "input a directory: output differs"

# Output that cannot be written: the game stops before reading, with status 1 and the reason.
# The input would play on for ever if it were read.
yes 5 | head -c 100000 >"$work/fives"
expect "output full" 1 "tictactoe: write error: No space left on device" \
  bash -c '"$0" <"$1" >/dev/full' "$game" "$work/fives"
expect "output closed" 1 "tictactoe: write error: Bad file descriptor" \
  bash -c '"$0" <"$1" >&-' "$game" "$work/fives"

# A reader that goes away: the game ends at once, by SIGPIPE (141 from the shell) or, where
# SIGPIPE is ignored, by the write error.
expect "reader gone" 141 "" bash -c 'yes 5 | "$0" | head -c 300 >/dev/null; exit "${PIPESTATUS[1]}"' "$game"
expect "reader gone, SIGPIPE ignored" 1 "tictactoe: write error: Broken pipe" \
  bash -c 'trap "" PIPE; yes 5 2>/dev/null | "$0" | head -c 300 >/dev/null; exit "${PIPESTATUS[1]}"' "$game"
