#!/usr/bin/env bash
# The source tarball built as a distribution builds it: made as the release makes it, unpacked
# as tictactoe-VERSION/, configured without a preset, built, every test passed with none left
# out, and installed under DESTDIR, where the game must be a dynamically linked PIE that keeps
# its symbols. Each CONFIGURATION is BUILD_TYPE:COMPILER[:debian], where BUILD_TYPE may be
# empty (CMake's default) and debian adds dpkg-buildflags' flags and Debian's place for games;
# without any, every one the project is tried with.
#   tests/distribution.sh [CONFIGURATION...]
set -uo pipefail

repo=$(realpath "$(dirname "$0")/..")
. "$repo/tests/util.sh"
[ $# -gt 0 ] || set -- :g++ None:g++ RelWithDebInfo:g++ Release:g++ Release:clang++ RelWithDebInfo:g++:debian

version=$(sed -n 's/^  VERSION \(.*\)$/\1/p' "$repo/CMakeLists.txt")
tarball=$("$repo/scripts/source-tarball" "$version" "$work") || fail "no source tarball"
for configuration in "$@"; do
  IFS=: read -r type compiler flavour <<<"$configuration"
  name=${type:-default}-$compiler${flavour:+-$flavour}
  rm -rf "$work/tictactoe-$version"
  tar -xzf "$tarball" -C "$work" || fail "$name: the tarball does not unpack"
  source=$work/tictactoe-$version
  options=(-G Ninja -D CMAKE_CXX_COMPILER="$compiler" -D CMAKE_INSTALL_PREFIX=/usr -D TICTACTOE_REQUIRE_ALL_TESTS=ON)
  [ -z "$type" ] || options+=(-D CMAKE_BUILD_TYPE="$type")
  bindir=bin
  (
    if [ "$flavour" = debian ]; then
      eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
      options+=(-D CMAKE_INSTALL_BINDIR=games)
    fi
    cd "$source" && cmake -S . -B build "${options[@]}" >"$work/$name.configure" 2>&1
  ) || fail "$name: configure:"$'\n'"$(tail -n 20 "$work/$name.configure")"
  [ "$flavour" = debian ] && bindir=games
  cmake --build "$source/build" --verbose >"$work/$name.build" 2>&1 || fail "$name: build:"$'\n'"$(tail -n 20 "$work/$name.build")"
  ctest --test-dir "$source/build" --output-on-failure -j2 --no-tests=error >"$work/$name.test" 2>&1 ||
    fail "$name: tests:"$'\n'"$(grep -A 30 -E '\*\*\*|Failed' "$work/$name.test" | head -n 60)"
  DESTDIR=$work/$name.root cmake --install "$source/build" >/dev/null || fail "$name: install"
  program=$work/$name.root/usr/$bindir/tictactoe
  description=$(file -b "$program")
  [[ $description == *"pie executable"*"dynamically linked"*"not stripped"* ]] || fail "$name: $program is $description"
  [[ $(readelf --section-headers "$program") == *" .symtab "* ]] || fail "$name: $program has no symbol table"
  echo "ok: $name: $(sed -n 's/^.*\(tests passed.*\)$/\1/p' "$work/$name.test"), $(tr -d '\n' <<<"${description%%,*}")"
done
