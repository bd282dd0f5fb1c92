#!/usr/bin/env bash
# The release, made twice as a packager would check it: from two clones at different paths (one
# with a space in it), two minutes apart, under umask 022 and under umask 077, the second with
# its checksums signed by a throwaway key, and compared byte for byte. Then the files of the
# first: exactly the names expected, their checksums and modes, lintian on each .deb and
# rpmlint on each .rpm, each program of its machine playing a whole game (under qemu-user, wine
# and Node's WASI), the page in Chromium, and the source tarball building and playing with the
# README's first command. Last, the refusals: a version without its NEWS entry, a key that
# cannot sign.
#   tests/release.sh
set -uo pipefail

repo=$(realpath "$(dirname "$0")/..")
. "$repo/tests/util.sh"
case=$repo/tests/e2e/cases/win-on-top-row

# A throwaway key, to sign the second release's checksums with.
export GNUPGHOME=$work/gnupg
mkdir -m 0700 "$GNUPGHOME"
key=release-check@example.org
gpg --batch --pinentry-mode loopback --passphrase '' --quick-generate-key "tictactoe release check <$key>" ed25519 \
  sign never 2>/dev/null || exit 1
trap 'gpgconf --kill gpg-agent; rm -rf "$work"' EXIT

one=$work/one
two="$work/two words"
git clone -q "$repo" "$one" && git clone -q "$repo" "$two" || exit 1
started=$(date +%s)
(umask 022 && cd "$one" && scripts/release) || fail "the first release failed"
# Two minutes apart at least, so that a time of day that slipped into an archive shows.
sleep $((started + 120 - $(date +%s))) 2>/dev/null
(umask 077 && cd "$two" && scripts/release --sign "$key" >/dev/null) || fail "the second release failed"
diff -r --exclude=SHA256SUMS.asc "$one/dist" "$two/dist" >/dev/null ||
  fail "the two releases differ:"$'\n'"$(diff -r "$one/dist" "$two/dist" | head)"
echo "ok: two releases, the same bytes"

# Only the signed release has a signature, and gpg verifies it.
[ -e "$one/dist/SHA256SUMS.asc" ] && fail "a release without --sign has SHA256SUMS.asc"
gpg --batch --verify "$two/dist/SHA256SUMS.asc" "$two/dist/SHA256SUMS" 2>"$work/verify" ||
  fail "the signature does not verify:"$'\n'"$(cat "$work/verify")"
head -n 1 "$two/dist/SHA256SUMS.asc" | grep -qx -- "-----BEGIN PGP SIGNATURE-----" || fail "SHA256SUMS.asc is not ASCII-armoured"
echo "ok: SHA256SUMS signed and verified"

cd "$one/dist" || exit 1
version=$(sed -n 's/^version=//p' "$one/build/release/package.env")
expected="SHA256SUMS
tictactoe-$version-1.aarch64.rpm
tictactoe-$version-1.armv7hl.rpm
tictactoe-$version-1.riscv64.rpm
tictactoe-$version-1.x86_64.rpm
tictactoe-$version-linux-aarch64.tar.gz
tictactoe-$version-linux-armhf.tar.gz
tictactoe-$version-linux-riscv64.tar.gz
tictactoe-$version-linux-x86_64.tar.gz
tictactoe-$version-wasm32-wasi.wasm
tictactoe-$version-web.zip
tictactoe-$version-windows-x64.zip
tictactoe-$version-windows-x86.zip
tictactoe-$version.tar.gz
tictactoe_${version}_amd64.deb
tictactoe_${version}_arm64.deb
tictactoe_${version}_armhf.deb
tictactoe_${version}_riscv64.deb"
[ "$(LC_ALL=C ls)" = "$expected" ] || fail "dist/ holds:"$'\n'"$(ls)"
sha256sum --check --quiet SHA256SUMS || fail "SHA256SUMS does not check"
[ "$(wc -l <SHA256SUMS)" -eq 17 ] || fail "SHA256SUMS has $(wc -l <SHA256SUMS) lines, not 17"
for deb in *.deb; do
  lintian --pedantic --display-info "$deb" 2>&1 | grep -v "running with root privileges" >"$work/lintian"
  [ -s "$work/lintian" ] && fail "lintian on $deb:"$'\n'"$(cat "$work/lintian")"
  # The C library's source and GCC's, native or cross (riscv64's cross packages are Debian's -ports).
  built_using=$(dpkg-deb --field "$deb" Built-Using)
  grep -qE '(^|, )(glibc|cross-toolchain-base(-ports)?) \(= [^)]+\)' <<<"$built_using" &&
    grep -qE '(^|, )gcc-12(-cross(-ports)?)? \(= [^)]+\)' <<<"$built_using" ||
    fail "$deb: Built-Using is $built_using"
done
for rpm in *.rpm; do
  rpmlint -c "$repo/packaging/rpm/rpmlint.toml" "$rpm" >"$work/rpmlint" 2>&1
  grep -q " 0 errors, 0 warnings" "$work/rpmlint" || fail "rpmlint on $rpm:"$'\n'"$(cat "$work/rpmlint")"
done
echo "ok: the files, their checksums, lintian, Built-Using, rpmlint"

# Readable by all, whatever the umask it was made under.
for release in "$one/dist" "$two/dist"; do
  [ "$(stat -c %a "$release")" = 755 ] || fail "$release is $(stat -c %a "$release"), not 755"
  [ -z "$(find "$release" -type f ! -perm 0644)" ] || fail "$release has files that are not 0644:"$'\n'"$(ls -l "$release")"
done
echo "ok: dist/ is 0755 and its files 0644"

# plays NAME PROGRAM [LAUNCHER...]: the program plays a whole game, its output the transcript.
plays() {
  local name=$1 program=$2
  shift 2
  timeout 60 "$@" "$program" <"$case.in" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" -eq 0 ] && [ ! -s "$work/err" ] && cmp -s "$work/out" "$expected_output" ||
    fail "$name: status $status, $(head -c 300 "$work/err")"
}

# Each Linux program, from its .tar.gz, its .deb and its .rpm: of its machine, static, playing.
expected_output=$case.out
for machine in x86_64:amd64:x86_64:x86-64:native aarch64:arm64:aarch64:aarch64:qemu-aarch64-static \
  armhf:armhf:armv7hl:"ARM, EABI5":qemu-arm-static riscv64:riscv64:riscv64:RISC-V:qemu-riscv64-static; do
  IFS=: read -r name arch rpm_arch description launcher <<<"$machine"
  [ "$launcher" = native ] && launcher=
  mkdir -p "$work/$name/deb"
  tar -xzf "tictactoe-$version-linux-$name.tar.gz" -C "$work/$name"
  dpkg-deb -x "tictactoe_${version}_$arch.deb" "$work/$name/deb"
  rpm --root "$work/$name/rpm" --initdb &&
    rpm --force-debian --root "$work/$name/rpm" -i --nodeps --ignorearch "tictactoe-$version-1.$rpm_arch.rpm" ||
    fail "tictactoe-$version-1.$rpm_arch.rpm does not install"
  for program in "$work/$name/tictactoe-$version-linux-$name/tictactoe" "$work/$name/deb/usr/games/tictactoe" \
    "$work/$name/rpm/usr/bin/tictactoe"; do
    file -b "$program" | grep -q "$description.*static" || fail "$program: $(file -b "$program")"
    plays "$program" "$program" $launcher
  done
done
echo "ok: the Linux programs"

# The WebAssembly program under Node's WASI, and the page unpacked and opened in Chromium, from
# the disk and from a server, with every transcript typed in.
plays "the WASI program" "tictactoe-$version-wasm32-wasi.wasm" "$repo/scripts/wasi-run"
mkdir -p "$work/web"
cmake -E chdir "$work/web" cmake -E tar xf "$one/dist/tictactoe-$version-web.zip"
NODE_PATH=$one/build/web/npm/node_modules node "$repo/tests/web/page-test.js" "$work/web/tictactoe-$version-web" \
  "$repo/tests/e2e/cases" >"$work/page.log" 2>&1 || fail "the page:"$'\n'"$(grep -A 20 '^not ok' "$work/page.log" | head -n 60)"
echo "ok: the WebAssembly program and the page"

# The Windows programs under the tests' runner: the 32-bit one wherever it starts 32-bit
# programs (natively or under qemu-i386), the 64-bit one everywhere; wine writes CR LF line ends.
sed 's/$/\r/' "$case.out" >"$work/out.crlf"
expected_output=$work/out.crlf
for name in x86:"PE32 executable (console) Intel 80386" x64:"PE32+ executable (console) x86-64"; do
  description=${name#*:}
  name=${name%%:*}
  mkdir -p "$work/$name"
  cmake -E chdir "$work/$name" cmake -E tar xf "$one/dist/tictactoe-$version-windows-$name.zip"
  program=$work/$name/tictactoe-$version-windows-$name/tictactoe.exe
  file -b "$program" | grep -qF "$description" || fail "$program: $(file -b "$program")"
  if [ "$name" = x64 ] || "$repo/scripts/wine-run" --can-run-32-bit; then
    plays "$program" "$program" "$repo/scripts/wine-run"
  else
    echo "skipped: playing $program, as this machine cannot start 32-bit programs"
  fi
done
echo "ok: the Windows programs"

# The source: one top folder, nothing built, and the README's first command builds and plays.
listing=$(tar -tzf "tictactoe-$version.tar.gz")
[ -z "$(grep -v "^tictactoe-$version/" <<<"$listing")" ] || fail "the source tarball has more than one top folder"
grep -qE "^tictactoe-$version/(\.git|build|dist)/" <<<"$listing" && fail "the source tarball holds .git, build or dist"
tar -xzf "tictactoe-$version.tar.gz" -C "$work"
first=$(awk '/^```/ { if (inside) exit; inside = 1; next } inside' "$work/tictactoe-$version/README.md")
(cd "$work/tictactoe-$version" && timeout 600 bash -c "$first" <"$case.in" >"$work/source.out" 2>&1)
tail -c "$(stat -c %s "$case.out")" "$work/source.out" | cmp -s - "$case.out" ||
  fail "the source tarball does not build and play:"$'\n'"$(tail -n 20 "$work/source.out")"
echo "ok: the source builds and plays"

# A version that NEWS.md does not have at its top, the next patch release, is refused before
# anything is built.
bumped=$work/bumped
git clone -q "$repo" "$bumped" || exit 1
(cd "$bumped" && sed -i "s/^  VERSION $version$/  VERSION ${version%.*}.$((${version##*.} + 1))/" CMakeLists.txt &&
  git -c user.name=test -c user.email=test@example.org commit -qam "Raise the version") || exit 1
(cd "$bumped" && scripts/release) >"$work/bumped.log" 2>&1 && fail "a version without its NEWS entry was released"
grep -q "NEWS.md" "$work/bumped.log" || fail "the refusal does not name NEWS.md:"$'\n'"$(cat "$work/bumped.log")"
grep -q "release: building" "$work/bumped.log" && fail "the refusal came after building began"
[ -e "$bumped/dist" ] && fail "the refused release wrote dist/"
echo "ok: a version without its NEWS entry is refused"

# So is a key that cannot sign, with gpg's reason, before anything is built.
(cd "$bumped" && git reset -q --hard HEAD~1 && scripts/release --sign no-such-key@example.org) >"$work/unsigned.log" 2>&1 &&
  fail "a release with a key that cannot sign went ahead"
grep -q "gpg: .*No secret key" "$work/unsigned.log" || fail "the refusal does not give gpg's reason:"$'\n'"$(cat "$work/unsigned.log")"
grep -q "release: building" "$work/unsigned.log" && fail "the refusal came after building began"
echo "ok: a key that cannot sign is refused"
