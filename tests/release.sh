#!/usr/bin/env bash
# The release, made twice as a packager would check it: from two clones at different paths (one
# with a space in it), two minutes apart, under umask 022 and under umask 077, the second signed
# by a throwaway key after a configure that planted a flag which would change the program, and
# compared byte for byte. The signatures are checked in a clean keyring, step by step as the
# README says. Then the files of the first: exactly the names expected, their checksums and
# modes, lintian on each .deb and rpmlint on each .rpm, each program of its machine playing a
# whole game (under qemu-user, wine and Node's WASI), the page in Chromium, and the source
# tarball building and playing with the README's first command. Last, the refusals: a version
# without its NEWS entry, a key that cannot sign or whose public part cannot be exported, and
# a checkout with changes or untracked sources.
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
# A developer's earlier configure that would change the program (the shell clearing the
# window) does not reach the release, which configures every preset afresh.
(cd "$two" && cmake --preset release -D TICTACTOE_SHELL_CLEAR=ON >/dev/null) || exit 1
(umask 077 && cd "$two" && scripts/release --sign "$key" >"$work/signed.log") || fail "the second release failed"
version=$(sed -n 's/^version=//p' "$one/build/release/package.env")
signing="SHA256SUMS.asc tictactoe-signing-key.asc tictactoe-$version.tar.gz.asc"
diff -r $(printf -- '--exclude=%s ' $signing) "$one/dist" "$two/dist" >/dev/null ||
  fail "the two releases differ:"$'\n'"$(diff -r "$one/dist" "$two/dist" | head)"
echo "ok: two releases, the same bytes, an earlier configure's flag left out"

# Only the signed release has signatures and the key. The README's steps, run as it gives them
# in a keyring that has never seen the key, show the fingerprint that the release printed, and
# verify both signatures and the checksums.
for file in $signing; do
  [ -e "$one/dist/$file" ] && fail "a release without --sign has $file"
  head -n 1 "$two/dist/$file" | grep -qE -- "^-----BEGIN PGP (SIGNATURE|PUBLIC KEY BLOCK)-----$" ||
    fail "$file is not ASCII-armoured"
done
fingerprint=$(sed -n 's/^release: signed with the key whose fingerprint is \([0-9A-F]*\);.*/\1/p' "$work/signed.log")
[ ${#fingerprint} -eq 40 ] || fail "the signed release printed no fingerprint:"$'\n'"$(cat "$work/signed.log")"
steps=$(awk '/^```sh$/ { inside = 1; next } /^```$/ { if (inside && found) exit; inside = 0; next }
  inside && /gpg --/ { found = 1 } inside' "$repo/README.md")
grep -q "tictactoe-signing-key.asc" <<<"$steps" || fail "the README gives no steps to check the signatures"
(export GNUPGHOME=$work/clean-keyring && mkdir -m 0700 "$GNUPGHOME" && cd "$two/dist" && set -e && eval "$steps") \
  >"$work/verify" 2>&1 || fail "the README's steps do not verify the release:"$'\n'"$(cat "$work/verify")"
tr -d ' ' <"$work/verify" | grep -q "$fingerprint" || fail "the README's steps do not show the fingerprint $fingerprint"
[ "$(grep -c 'Good signature' "$work/verify")" -eq 2 ] || fail "not two good signatures:"$'\n'"$(cat "$work/verify")"
echo "ok: the key, both signatures and the checksums, checked as the README says"

cd "$one/dist" || exit 1
expected="SHA256SUMS
tictactoe-$version-1.aarch64.rpm
tictactoe-$version-1.armv7hl.rpm
tictactoe-$version-1.riscv64.rpm
tictactoe-$version-1.x86_64.rpm
tictactoe-$version-linux-aarch64.tar.gz
tictactoe-$version-linux-armhf.tar.gz
tictactoe-$version-linux-riscv64.tar.gz
tictactoe-$version-linux-x86_64.tar.gz
tictactoe-$version-wasm32-wasi.zip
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

# The order that packs the x86-64 program still fits the release's link: it holds every part
# that a game runs, and names no part that the link lacks.
"$repo/scripts/startup-order" --check "$one/build/release/tictactoe" "$one/build/release/tictactoe.map" \
  >"$work/order" 2>&1 || fail "the startup order does not fit the release:"$'\n'"$(cat "$work/order")"
echo "ok: the startup order"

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
    rpm --force-debian --root "$work/$name/rpm" -i --ignorearch "tictactoe-$version-1.$rpm_arch.rpm" ||
    fail "tictactoe-$version-1.$rpm_arch.rpm does not install in an empty root"
  for program in "$work/$name/tictactoe-$version-linux-$name/tictactoe" "$work/$name/deb/usr/games/tictactoe" \
    "$work/$name/rpm/usr/bin/tictactoe"; do
    file -b "$program" | grep -q "$description.*static" || fail "$program: $(file -b "$program")"
    plays "$program" "$program" $launcher
  done
done
echo "ok: the Linux programs"

# The WebAssembly program under Node's WASI, and the page unpacked and opened in Chromium, from
# the disk and from a server, with every transcript typed in.
mkdir -p "$work/web" "$work/wasi" "$work/npm"
cmake -E chdir "$work/wasi" cmake -E tar xf "$one/dist/tictactoe-$version-wasm32-wasi.zip"
wasi=$work/wasi/tictactoe-$version-wasm32-wasi
[ "$(cd "$wasi" && ls)" = "LICENSE.txt"$'\n'"README.txt"$'\n'"tictactoe.wasm" ] || fail "the WASI .zip holds: $(ls "$wasi")"
grep -q "libc++" "$wasi/LICENSE.txt" && grep -q "wasi-libc" "$wasi/LICENSE.txt" || fail "the WASI program's notices lack its runtimes"
plays "the WASI program" "$wasi/tictactoe.wasm" "$repo/scripts/wasi-run"
cmake -E chdir "$work/web" cmake -E tar xf "$one/dist/tictactoe-$version-web.zip"
# The page ships without the tests' npm packages; they are installed here.
cp "$repo/web/package.json" "$repo/web/package-lock.json" "$work/npm/" &&
  (cd "$work/npm" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null) || exit 1
NODE_PATH=$work/npm/node_modules node "$repo/tests/web/page-test.js" "$work/web/tictactoe-$version-web" \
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

# So is a key whose public part cannot be handed out: here gpg exports nothing for it, as it
# does for a key that its keyring holds no public part of.
mkdir -p "$work/no-export"
printf '%s\n' '#!/bin/sh' 'case " $* " in *" --export "*) echo "gpg: WARNING: nothing exported" >&2; exit 0 ;; esac' \
  'exec /usr/bin/gpg "$@"' >"$work/no-export/gpg"
chmod +x "$work/no-export/gpg"
(cd "$bumped" && PATH=$work/no-export:$PATH scripts/release --sign "$key") >"$work/no-public.log" 2>&1 &&
  fail "a release with a key whose public part cannot be exported went ahead"
grep -q "release: gpg cannot" "$work/no-public.log" || fail "the refusal does not say why:"$'\n'"$(cat "$work/no-public.log")"
grep -q "release: building" "$work/no-public.log" && fail "the refusal came after building began"
echo "ok: a key whose public part cannot be exported is refused"

# A checkout that is not the last commit: a change to a tracked file, or a new source that git
# does not track, each refused with the file named, before anything is built.
for change in "echo >>README.md" "touch src/stray.cpp" "mkdir -p packaging/new && touch packaging/new/file"; do
  (cd "$bumped" && git reset -q --hard && git clean -qfd && eval "$change" && scripts/release) >"$work/dirty.log" 2>&1 &&
    fail "a release from a checkout after '$change' went ahead"
  grep -qE "README.md|src/stray.cpp|packaging/new/file" "$work/dirty.log" ||
    fail "the refusal after '$change' does not name the file:"$'\n'"$(cat "$work/dirty.log")"
  grep -q "release: building" "$work/dirty.log" && fail "the refusal after '$change' came after building began"
done
echo "ok: a checkout with changes or untracked sources is refused"
