#!/usr/bin/env bash
# The WebAssembly build's archiver, with a Clang whose own folder lacks it (a machine without
# Debian's llvm-14): configure stops naming the package, and once the tools are there the next
# configure of the same build folder takes them, not what a failed configure left.
#   wasm-archiver.sh SOURCE_DIR TOOLCHAIN_FILE
set -uo pipefail

source_dir=$1
toolchain=$2
. "$(dirname "$0")/util.sh"

llvm=$work/llvm
mkdir "$llvm"
real=$(dirname "$(realpath "$(command -v clang++)")")
printf '#!/bin/sh\nexec %s/clang++ "$@"\n' "$real" >"$llvm/clang++"
chmod +x "$llvm/clang++"
configure() {
  PATH=$llvm:$PATH cmake -S "$source_dir" -B "$work/build" -G Ninja -D CMAKE_TOOLCHAIN_FILE="$toolchain" \
    -D BUILD_TESTING=OFF >"$work/configure.log" 2>&1
}

configure && fail "configure passed without llvm-ar"
tr -s ' \n' ' ' <"$work/configure.log" | grep -q "needs llvm-ar of Clang's LLVM [0-9]*: install Debian's llvm-[0-9]" ||
  fail "configure did not name the archiver and its package: $(cat "$work/configure.log")"

ln -s "$real/llvm-ar" "$real/llvm-ranlib" "$llvm/"
configure || fail "configure failed with llvm-ar there: $(cat "$work/configure.log")"
for tool in AR RANLIB; do
  grep -qx "CMAKE_$tool:FILEPATH=$llvm/llvm-${tool,,}" "$work/build/CMakeCache.txt" ||
    fail "configure took $(grep "^CMAKE_$tool:" "$work/build/CMakeCache.txt")"
done
