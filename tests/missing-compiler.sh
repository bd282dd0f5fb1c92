#!/usr/bin/env bash
# A preset's compiler or C++ library that the machine lacks stops configure at once, naming the
# Debian package that brings it.
#   missing-compiler.sh SOURCE_DIR
set -uo pipefail

source_dir=$1
. "$(dirname "$0")/util.sh"

# compiler, its flags, what configure must say
while IFS='|' read -r compiler flags said; do
  cmake -S "$source_dir" -B "$work/build" -G Ninja -D CMAKE_CXX_COMPILER="$compiler" -D CMAKE_CXX_FLAGS="$flags" \
    >"$work/configure.log" 2>&1 && fail "$compiler $flags: configure passed"
  tr -s ' \n' ' ' <"$work/configure.log" | grep -qF "$said" || fail "$compiler $flags: configure said: $(cat "$work/configure.log")"
  rm -rf "$work/build"
done <<'CASES'
clang++-no-such-version||No clang++-no-such-version: install Debian's clang (scripts/setup clang)
g++-no-such-version||No g++-no-such-version: install Debian's g++ (scripts/setup game)
g++|-stdlib=libc++|g++ finds no libc++: install Debian's libc++-dev and libc++abi-dev (scripts/setup clang)
CASES
