#!/usr/bin/env bash
# Whole games under valgrind's memcheck: no error, nothing leaked or left in use, and no heap
# allocation made while playing: a long game full of messages allocates no more than quitting
# at once, whatever the C++ runtime allocates once at start.
#   memcheck.sh GAME CASES_DIR
set -uo pipefail

game=$1
cases=$2
. "$(dirname "$0")/util.sh"

# memcheck NAME INPUT: runs the game on INPUT under memcheck; sets allocs to its heap allocations.
memcheck() {
  timeout 120 valgrind --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
    --error-exitcode=99 --log-file="$work/$1.log" -- "$game" <"$2" >"$work/$1.out"
  local status=$?
  [ "$status" -eq 0 ] || fail "$1: exit status $status"$'\n'"$(cat "$work/$1.log")"
  allocs=$(sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p' "$work/$1.log" | tr -d ,)
  echo "$1: $allocs heap allocations"
}

for case in quit-at-once draw win-with-the-ninth-cell letter-at-message beyond-32-bits; do
  memcheck "$case" "$cases/$case.in"
  cmp -s "$work/$case.out" "$cases/$case.out" || fail "$case: output differs from the transcript"
  [ "$case" != quit-at-once ] || at_once=$allocs
done

# 300 numbers out of range, 100 taken cells, then a draw.
{
  for _ in $(seq 100); do printf '10 -7 2147483648 '; done
  printf '1 '
  for _ in $(seq 100); do printf '1 '; done
  printf '2 3 5 4 6 8 7 9\n\n'
} >"$work/long.in"
memcheck long-game "$work/long.in"
tail -c 200 "$work/long-game.out" | grep -qF "$(shown draw)" || fail "long game: not a draw"
[ "$allocs" -eq "$at_once" ] || fail "a long game makes $allocs heap allocations, quitting at once $at_once"
