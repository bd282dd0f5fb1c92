#!/usr/bin/env bash
# A Windows build without TICTACTOE_STATIC, from the same toolchain file: configure names the
# DLLs that the program needs beside it, and the program imports no other but Windows' own.
#   windows-dlls.sh SOURCE_DIR TOOLCHAIN_FILE OBJDUMP SYSTEM_DLL...
set -uo pipefail

source_dir=$1
toolchain=$2
objdump=$3
shift 3
. "$(dirname "$0")/util.sh"

cmake -S "$source_dir" -B "$work/build" -G Ninja -D CMAKE_TOOLCHAIN_FILE="$toolchain" -D CMAKE_BUILD_TYPE=Release \
  -D BUILD_TESTING=OFF >"$work/configure.log" 2>&1 || fail "configure: $(cat "$work/configure.log")"
named=$(sed -n 's/^-- Linking: the C++ runtime as DLLs.*: //p' "$work/configure.log" | tr -d ' ' | tr ',' '\n')
[ -n "$named" ] || fail "configure names no DLL: $(cat "$work/configure.log")"
cmake --build "$work/build" --target tictactoe >"$work/build.log" 2>&1 || fail "build: $(cat "$work/build.log")"
"$objdump" -p "$work/build/tictactoe.exe" | sed -n 's/^\tDLL Name: //p' >"$work/imports"
[ -s "$work/imports" ] || fail "no imports found"
while read -r dll; do
  lower=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
  [[ " $* " == *" $lower "* ]] || grep -qxF "$dll" <<<"$named" ||
    fail "the program imports $dll, which configure did not name (it named: $(echo $named))"
done <"$work/imports"
