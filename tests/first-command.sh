#!/usr/bin/env bash
# The first command of someone who only wants to play, on a machine with CMake, Ninja and a
# compiler but no GoogleTest: the release preset configures, saying once that the tests are
# off and printing nothing that reads as a failure, and builds a game that plays.
#   first-command.sh SOURCE_DIR CASES_DIR
set -uo pipefail

source_dir=$1
cases=$2
. "$(dirname "$0")/util.sh"

build=$work/release
(cd "$source_dir" && cmake --preset release -B "$build" -D CMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -D googletest_sources="$work/no-googletest") >"$work/configure.log" 2>&1 ||
  fail "configure: $(cat "$work/configure.log")"
grep -i -E "fail|error|warning" "$work/configure.log" && fail "configure: a line reads as a failure"
[ "$(grep -c "^-- Tests: off" "$work/configure.log")" -eq 1 ] ||
  fail "configure: not one line saying that the tests are off"$'\n'"$(cat "$work/configure.log")"
grep -qs add_test "$build/tests/CTestTestfile.cmake" && fail "configure: tests were set up without GoogleTest"

cmake --build "$build" --target tictactoe >"$work/build.log" 2>&1 || fail "build: $(cat "$work/build.log")"
"$build/tictactoe" <"$cases/win-on-top-row.in" >"$work/out" 2>"$work/err"
[ $? -eq 0 ] || fail "play: exit status not 0"
cmp -s "$work/out" "$cases/win-on-top-row.out" || fail "play: output differs from the transcript"
[ ! -s "$work/err" ] || fail "play: standard error: $(cat "$work/err")"
