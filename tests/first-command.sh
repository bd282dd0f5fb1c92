#!/usr/bin/env bash
# The first command of someone who only wants to play, on a machine with CMake, Ninja and a
# compiler: the play preset configures the game alone, printing nothing about tests or the tools
# they need and nothing that reads as a failure, and builds a game that plays.
#   first-command.sh SOURCE_DIR CASES_DIR
set -uo pipefail

source_dir=$1
cases=$2
. "$(dirname "$0")/util.sh"

build=$work/release
(cd "$source_dir" && cmake --preset play -B "$build") >"$work/configure.log" 2>&1 ||
  fail "configure: $(cat "$work/configure.log")"
# What configure says, not its echo of the preset's variables.
grep -v '^  [A-Z_]*=' "$work/configure.log" | grep -i -E "fail|error|warning|test|python|not found" &&
  fail "configure: a line speaks of tests or reads as a failure"
[ ! -e "$build/tests" ] || fail "configure: tests were set up"

cmake --build "$build" --target tictactoe >"$work/build.log" 2>&1 || fail "build: $(cat "$work/build.log")"
"$build/tictactoe" <"$cases/win-on-top-row.in" >"$work/out" 2>"$work/err"
[ $? -eq 0 ] || fail "play: exit status not 0"
cmp -s "$work/out" "$cases/win-on-top-row.out" || fail "play: output differs from the transcript"
[ ! -s "$work/err" ] || fail "play: standard error: $(cat "$work/err")"
