#!/usr/bin/env bash
# The first command of someone who only wants to play, on a machine with CMake, Ninja and a
# compiler but no GoogleTest: the play preset configures, saying in one line that the unit tests
# are left out and printing nothing that reads as a failure, and builds a game that plays.
#   first-command.sh SOURCE_DIR CASES_DIR
set -uo pipefail

source_dir=$1
cases=$2
. "$(dirname "$0")/util.sh"

build=$work/release
(cd "$source_dir" && cmake --preset play -B "$build" -D CMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -D googletest_sources="$work/no-googletest") >"$work/configure.log" 2>&1 ||
  fail "configure: $(cat "$work/configure.log")"
grep -i -E "fail|error|warning" "$work/configure.log" && fail "configure: a line reads as a failure"
[ "$(grep -c "^-- Tests left out.*board-test, screens-test (no GoogleTest" "$work/configure.log")" -eq 1 ] ||
  fail "configure: not one line saying that the unit tests are left out"$'\n'"$(cat "$work/configure.log")"
grep -qsE 'board-test\[|\[=\[board-test\]=\]' "$build/tests/CTestTestfile.cmake" && fail "configure: unit tests were set up without GoogleTest"

cmake --build "$build" --target tictactoe >"$work/build.log" 2>&1 || fail "build: $(cat "$work/build.log")"
"$build/tictactoe" <"$cases/win-on-top-row.in" >"$work/out" 2>"$work/err"
[ $? -eq 0 ] || fail "play: exit status not 0"
cmp -s "$work/out" "$cases/win-on-top-row.out" || fail "play: output differs from the transcript"
[ ! -s "$work/err" ] || fail "play: standard error: $(cat "$work/err")"
