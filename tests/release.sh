#!/usr/bin/env bash
# The release, made twice as a packager would check it: from two clones at different paths (one
# with a space in it), two minutes apart, under umask 022 and under umask 077, the second signed
# by a throwaway OpenPGP key, protected by a passphrase that it takes from a file, and an
# Authenticode certificate, after a configure that planted a flag which would change the program,
# and compared byte for byte but for the signatures. The signatures are checked in a clean
# keyring, as a script of the README's steps, which a changed byte, a forged package with its
# checksum computed anew, a changed SHA256SUMS and a changed signature must each fail; and by each
# system's own tools: osslsigncode for the Windows programs and installers (a changed byte
# refused), rpm -K for the RPMs, and apt-get and dnf, run as the README's own lines run them,
# installing the game from the signed repositories, served on 127.0.0.1 only, into throwaway
# roots, and failing aloud where those are tampered with. Then the next release, made as
# doc/releasing.md says with the previous release's dist/: its repositories offer both versions,
# and the README's lines bring it as an upgrade, and its Windows installers, under wine, replace
# the first's and refuse them (tests/windows-installer.sh); a release of it that fails leaves its
# dist/ as it was. Then a third, which the roots that installed the first take three years on
# (faketime). Then the files of the first: exactly the names expected, their checksums and modes,
# the winget and Scoop manifests by their schemas and checksums, lintian on each .deb and rpmlint
# on each .rpm, each program of its machine playing a whole game (under qemu-user, wine and Node's
# WASI), the page in Chromium, and the source tarball building and playing with the README's first
# command. Last, the refusals: a version without its NEWS entry, a key that cannot sign, whose
# public part cannot be exported, that expires, or that is protected when no file gives its
# passphrase, a certificate that does not open, has expired or is not for code, a previous release
# that is none, is not older or has another key, a text that names another version, an unknown
# option or stray argument, and a checkout with changes or untracked sources.
#   tests/release.sh
set -uo pipefail

repo=$(realpath "$(dirname "$0")/..")
. "$repo/tests/util.sh"
case=$repo/tests/e2e/cases/win-on-top-row

# A throwaway key, to sign the releases with, made as doc/releasing.md makes one: protected by a
# passphrase, which the releases take from a file, as no terminal is there to ask, and with no
# expiry.
export GNUPGHOME=$work/gnupg
mkdir -m 0700 "$GNUPGHOME"
# No dialog asks for a passphrase, even on a desktop: where no file gives it, asking fails.
echo "pinentry-program /bin/false" >"$GNUPGHOME/gpg-agent.conf"
key=release-check@example.org
export TICTACTOE_SIGNING_PASSPHRASE_FILE=$work/passphrase
printf '%s\n' "release check's $$ passphrase" >"$TICTACTOE_SIGNING_PASSPHRASE_FILE"
gpg --batch --pinentry-mode loopback --passphrase-file "$TICTACTOE_SIGNING_PASSPHRASE_FILE" \
  --quick-generate-key "tictactoe release check <$key>" ed25519 sign never 2>/dev/null || exit 1
# Another key, which signed no release, and one that expires, which the release refuses.
other=other@example.org
gpg --batch --pinentry-mode loopback --passphrase '' --quick-generate-key "another key <$other>" ed25519 sign never \
  2>/dev/null || exit 1
expiring=expiring@example.org
gpg --batch --pinentry-mode loopback --passphrase '' --quick-generate-key "an expiring key <$expiring>" ed25519 sign 2y \
  2>/dev/null || exit 1
# Nothing of the key is left unlocked in gpg's agent: the release unlocks it itself.
gpgconf --kill gpg-agent
server=
trap 'gpgconf --kill gpg-agent; [ -z "$server" ] || kill "$server"; rm -rf "$work"' EXIT

# A throwaway certificate authority, and certificates that it issues, each with its key in a
# PKCS#12 file that TICTACTOE_AUTHENTICODE_PASSWORD opens.
export TICTACTOE_AUTHENTICODE_PASSWORD="release check's $$ password"
ca=$work/ca
mkdir -p "$ca"
touch "$ca/index.txt"
printf '%s\n' "[ca]" "default_ca = check" "[check]" "database = $ca/index.txt" "new_certs_dir = $ca" \
  "certificate = $ca/ca.pem" "private_key = $ca/ca.key" "serial = $ca/serial" "default_md = sha256" \
  "policy = anything" "unique_subject = no" "[anything]" "commonName = supplied" \
  "[code]" "keyUsage = critical, digitalSignature" "extendedKeyUsage = codeSigning" \
  "[server]" "keyUsage = critical, digitalSignature" "extendedKeyUsage = serverAuth" >"$ca/openssl.cnf"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$ca/ca.key" -out "$ca/ca.pem" -days 2 \
  -subj "/CN=tictactoe release check CA" -addext basicConstraints=critical,CA:TRUE \
  -addext keyUsage=critical,keyCertSign 2>/dev/null && openssl rand -hex 8 >"$ca/serial" || exit 1
# certificate NAME EXTENSIONS START END: $ca/NAME.p12, for the uses that EXTENSIONS names.
certificate() {
  openssl req -newkey rsa:2048 -nodes -keyout "$ca/$1.key" -out "$ca/$1.csr" -subj "/CN=The tictactoe developers" \
    2>/dev/null &&
    openssl ca -batch -config "$ca/openssl.cnf" -extensions "$2" -startdate "$3" -enddate "$4" -in "$ca/$1.csr" \
      -out "$ca/$1.pem" 2>/dev/null &&
    openssl pkcs12 -export -inkey "$ca/$1.key" -in "$ca/$1.pem" -certfile "$ca/ca.pem" -out "$ca/$1.p12" \
      -passout env:TICTACTOE_AUTHENTICODE_PASSWORD || fail "no certificate $1"
}
now=$(date -u +%Y%m%d%H%M%SZ)
tomorrow=$(date -u -d tomorrow +%Y%m%d%H%M%SZ)
certificate code code "$now" "$tomorrow"
certificate expired code 20200101000000Z 20200102000000Z
certificate server server "$now" "$tomorrow"

# The signed releases' repositories are served from $www, on 127.0.0.1 only, at a port that
# was free a moment ago: the release names the address in the files that add them.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])') ||
  fail "cannot bind a port on 127.0.0.1 to serve the repositories from"
www=$work/www
mkdir -p "$www"
url=http://127.0.0.1:$port/current

one=$work/one
two="$work/two words"
git clone -q "$repo" "$one" && git clone -q "$repo" "$two" || exit 1
started=$(date +%s)
(umask 022 && cd "$one" && scripts/release) || fail "the first release failed"
# Two minutes apart at least, so that a time of day that slipped into an archive shows.
sleep $((started + 120 - $(date +%s))) 2>/dev/null
# A developer's earlier configure that would change the program (a flag of their own) does not
# reach the release, which configures every preset afresh.
(cd "$two" && cmake --preset release -D CMAKE_CXX_FLAGS=-DTICTACTOE_PLANTED >/dev/null) || exit 1
(umask 077 && cd "$two" && scripts/release --sign "$key" --base-url "$url" --authenticode "$ca/code.p12" \
  >"$work/signed.log" 2>&1) || fail "the second release failed:"$'\n'"$(tail -n 20 "$work/signed.log")"
version=$(sed -n 's/^version=//p' "$one/build/release/package.env")
signatures="SHA256SUMS.asc tictactoe-signing-key.asc tictactoe-$version.tar.gz.asc"
signing="$signatures tictactoe.sources tictactoe.repo repo"
# The manifests name the Windows files' checksums, which their signatures change.
diff -r $(printf -- '--exclude=%s ' $signing SHA256SUMS '*.rpm' '*-windows-*.zip' '*-windows-*.msi' winget tictactoe.json) \
  "$one/dist" "$two/dist" >/dev/null ||
  fail "the two releases differ:"$'\n'"$(diff -r "$one/dist" "$two/dist" | head)"
# Signed, each .rpm is the same but for its signature header, and each Windows program the
# same once its signature is taken away.
rpm_body() {
  python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read()
count, size = struct.unpack(">II", data[104:112])  # the signature header, after the 96-byte lead
end = 96 + 16 + 16 * count + size
sys.stdout.buffer.write(data[end + (-end % 8):])' "$1"
}
for rpm in "$one"/dist/*.rpm; do
  cmp -s <(rpm_body "$rpm") <(rpm_body "$two/dist/${rpm##*/}") || fail "${rpm##*/} differs, signed, beyond its signature"
done
# msi_tables MSI: an installer's summary and tables, but for the sizes that signing the program
# changes: its own in the File table, and the installation's (ARPSIZE). Run in a folder of its
# own, as msiinfo writes a table's streams (the icon's) where it runs.
msi_tables() {
  local table
  mkdir -p "$work/tables"
  (cd "$work/tables" && msiinfo suminfo "$1" &&
    for table in $(msiinfo tables "$1" | LC_ALL=C sort); do
      if [ "$table" = File ]; then msiinfo export "$1" File | cut -f 1-3,5-; else msiinfo export "$1" "$table"; fi
    done) | sed '/^ARPSIZE\t/d'
}
for zip in "$one"/dist/*-windows-*.zip; do
  top=$(basename "$zip" .zip)
  mkdir -p "$work/unsigned" "$work/signed"
  cmake -E chdir "$work/unsigned" cmake -E tar xf "$zip"
  cmake -E chdir "$work/signed" cmake -E tar xf "$two/dist/$top.zip"
  diff -r --exclude=tictactoe.exe "$work/unsigned/$top" "$work/signed/$top" >/dev/null ||
    fail "$top.zip differs, signed, beyond its program"
  rm -f "$work/signature-removed.exe" # osslsigncode writes no file that is there already
  osslsigncode remove-signature -in "$work/signed/$top/tictactoe.exe" -out "$work/signature-removed.exe" >/dev/null &&
    cmp -s "$work/signature-removed.exe" "$work/unsigned/$top/tictactoe.exe" ||
    fail "$top's program, its signature taken away, is not the unsigned program"
  # The installer: the same but for its signature and the signed program inside.
  mkdir -p "$work/msi/unsigned/$top" "$work/msi/signed/$top"
  # msiextract writes the icon it finds where it runs, whatever -C says.
  (cd "$work/msi/unsigned/$top" && msiextract "$one/dist/$top.msi" >/dev/null) &&
    (cd "$work/msi/signed/$top" && msiextract "$two/dist/$top.msi" >/dev/null) || fail "msiextract $top.msi"
  diff -r --exclude=tictactoe.exe "$work/msi/unsigned/$top" "$work/msi/signed/$top" >/dev/null &&
    cmp -s "$work/msi/signed/$top/Programs/tictactoe/tictactoe.exe" "$work/signed/$top/tictactoe.exe" &&
    cmp -s "$work/msi/unsigned/$top/Programs/tictactoe/tictactoe.exe" "$work/unsigned/$top/tictactoe.exe" ||
    fail "$top.msi does not hold the files of $top.zip"
  cmp -s <(msi_tables "$one/dist/$top.msi") <(msi_tables "$two/dist/$top.msi") ||
    fail "$top.msi differs, signed, beyond its program:"$'\n'"$(diff <(msi_tables "$one/dist/$top.msi") <(msi_tables "$two/dist/$top.msi") | head)"
done
# Signed again from the same build, the Windows .zips and installers are the same bytes.
for preset in windows32 windows64; do
  (cd "$two" && scripts/package --authenticode "$ca/code.p12" "build/$preset" "$work/again" >/dev/null) ||
    fail "scripts/package of $preset, signed again, failed"
done
for again in "$work/again"/*; do
  cmp -s "$again" "$two/dist/${again##*/}" || fail "${again##*/}, signed again, is not the same bytes"
done
echo "ok: two releases, the same bytes but for the signatures, an earlier configure's flag left out; the installers hold the .zips' files, and signed again are the same"

# Only the signed release has signatures and the key. The README's steps, run as it gives them
# in a keyring that has never seen the key, show the fingerprint that the release printed, and
# verify both signatures and the checksums.
for file in $signing; do
  [ -e "$one/dist/$file" ] && fail "a release without --sign has $file"
done
for file in $signatures; do
  head -n 1 "$two/dist/$file" | grep -qE -- "^-----BEGIN PGP (SIGNATURE|PUBLIC KEY BLOCK)-----$" ||
    fail "$file is not ASCII-armoured"
done
fingerprint=$(sed -n 's/^release: signed with the key whose fingerprint is \([0-9A-F]*\);.*/\1/p' "$work/signed.log")
[ ${#fingerprint} -eq 40 ] || fail "the signed release printed no fingerprint:"$'\n'"$(cat "$work/signed.log")"
# readme_block TEXT: the README's shell block that holds TEXT, as its lines stand.
readme_block() {
  awk -v text="$1" '/^```sh$/ { inside = 1; block = ""; next }
    /^```$/ { if (inside && index(block, text)) { printf "%s", block; exit } inside = 0; next }
    inside { block = block $0 "\n" }' "$repo/README.md"
}
steps=$(readme_block "gpg --verify")
grep -q "tictactoe-signing-key.asc" <<<"$steps" || fail "the README gives no steps to check the signatures"
# The release's version where the README says to put it.
steps=${steps//VERSION/$version}
# verify FOLDER: the README's steps in FOLDER, in a keyring that has never seen the key, run as
# a script that stops at the first command that fails.
verify() {
  (export GNUPGHOME=$work/clean-keyring && rm -rf "$GNUPGHOME" && mkdir -m 0700 "$GNUPGHOME" && cd "$1" &&
    bash -euo pipefail -c "$steps") >"$work/verify" 2>&1
}
verify "$two/dist" || fail "the README's steps do not verify the release:"$'\n'"$(cat "$work/verify")"
tr -d ' ' <"$work/verify" | grep -q "$fingerprint" || fail "the README's steps do not show the fingerprint $fingerprint"
[ "$(grep -c 'Good signature' "$work/verify")" -eq 2 ] || fail "not two good signatures:"$'\n'"$(cat "$work/verify")"
# planted NAME CHANGE MESSAGE: the release with CHANGE made in its folder (a shell command run
# there) fails the steps, with MESSAGE where the steps stopped.
planted() {
  rm -rf "$work/planted" && cp -R "$two/dist" "$work/planted" && (cd "$work/planted" && eval "$2") || exit 1
  verify "$work/planted" && fail "the README's steps pass on $1:"$'\n'"$(cat "$work/verify")"
  grep -q "$3" "$work/verify" || fail "the README's steps failed on $1, but not with $3:"$'\n'"$(cat "$work/verify")"
}
forge="printf 'X' | dd of=tictactoe_${version}_amd64.deb bs=1 seek=100 conv=notrunc 2>/dev/null"
planted "a changed byte" "$forge" "FAILED"
planted "a forged package with its checksum computed anew" "$forge && sed -i '/_amd64.deb\$/d' SHA256SUMS &&
  sha256sum tictactoe_${version}_amd64.deb >>SHA256SUMS" "BAD signature"
planted "a changed SHA256SUMS" "sed -i '1s/^/0/' SHA256SUMS" "BAD signature"
planted "a changed signature" "sed -i '3s/^\(....\)A/\1B/; t; 3s/^\(....\)./\1A/' SHA256SUMS.asc" \
  "BAD signature\|CRC error\|invalid"
# Beside an older release's files, the source is checked by its own version's name.
cp -R "$two/dist" "$work/beside" && cp "$two/dist/tictactoe-$version.tar.gz.asc" "$work/beside/tictactoe-0.0.1.tar.gz.asc" &&
  printf 'older' >"$work/beside/tictactoe-0.0.1.tar.gz" || exit 1
verify "$work/beside" || fail "the README's steps fail beside an older release's files:"$'\n'"$(cat "$work/verify")"
echo "ok: the key, both signatures and the checksums, checked as the README says, as a script; a changed byte, a forged" \
  "package with its checksum, a changed SHA256SUMS and a changed signature each fail it"

# plays NAME PROGRAM [LAUNCHER...]: the program plays a whole game, its output the transcript.
plays() {
  local name=$1 program=$2
  shift 2
  timeout 60 "$@" "$program" <"$case.in" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" -eq 0 ] && [ ! -s "$work/err" ] && cmp -s "$work/out" "$expected_output" ||
    fail "$name: status $status, $(head -c 300 "$work/err")"
}

# No secret of the signing reaches the release's output or its files.
for secret in "$TICTACTOE_AUTHENTICODE_PASSWORD" "PRIVATE KEY"; do
  grep -q -F -- "$secret" "$work/signed.log" && fail "the signed release's output shows a secret: $secret"
  grep -r -a -q -F -- "$secret" "$two/dist" && fail "the signed release holds a secret: $secret"
done
echo "ok: no password or private key in the signed release's output or files"

# Windows: each program signed with the check's certificate, as osslsigncode verifies it against
# the check's authority.
for top in tictactoe-$version-windows-x86 tictactoe-$version-windows-x64; do
  osslsigncode verify -CAfile "$ca/ca.pem" -in "$work/signed/$top/tictactoe.exe" >"$work/authenticode" 2>&1 &&
    grep -q "^Signature verification: ok" "$work/authenticode" &&
    grep -q "Subject: /CN=The tictactoe developers" "$work/authenticode" ||
    fail "$top's program is not signed as it should be:"$'\n'"$(cat "$work/authenticode")"
done
# Their installers too, signed as osslsigncode verifies them; a changed byte is refused.
for msi in "$two"/dist/*.msi; do
  osslsigncode verify -CAfile "$ca/ca.pem" -in "$msi" >"$work/authenticode-msi" 2>&1 &&
    grep -q "^Signature verification: ok" "$work/authenticode-msi" ||
    fail "${msi##*/} is not signed as it should be:"$'\n'"$(cat "$work/authenticode-msi")"
  python3 -c 'import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[len(data) // 2] ^= 1  # a byte in the middle
open(sys.argv[2], "wb").write(data)' "$msi" "$work/changed.msi" || exit 1
  osslsigncode verify -CAfile "$ca/ca.pem" -in "$work/changed.msi" >"$work/authenticode-changed" 2>&1 &&
    fail "osslsigncode verifies ${msi##*/} with a byte changed"
done
echo "ok: the Windows programs and installers, signed, a changed byte refused: $(grep -m 1 'Subject:' "$work/authenticode" | sed 's/^[[:space:]]*//'), verified"

# RPM: with the release's key imported into a fresh database, rpm -K finds every package's
# signature good, and a package changed by one byte bad.
rpmdb=$work/rpmdb
mkdir -p "$rpmdb"
rpm --dbpath "$rpmdb" --initdb && rpm --dbpath "$rpmdb" --import "$two/dist/tictactoe-signing-key.asc" ||
  fail "the release's key does not import into rpm"
for rpm in "$two"/dist/*.rpm; do
  rpm --dbpath "$rpmdb" -K "$rpm" >"$work/rpm-k" 2>&1
  grep -q ": digests signatures OK$" "$work/rpm-k" || fail "rpm -K ${rpm##*/}: $(cat "$work/rpm-k")"
done
changed=$work/changed.rpm
cp "$two/dist/tictactoe-$version-1.x86_64.rpm" "$changed"
printf '\377' | dd of="$changed" bs=1 seek=$(($(stat -c %s "$changed") - 100)) conv=notrunc 2>/dev/null
rpm --dbpath "$rpmdb" -K "$changed" >/dev/null 2>&1 && fail "rpm -K finds a package changed by one byte good"
echo "ok: rpm -K: $(sed 's/^.*: //' "$work/rpm-k") for every package, and not for a changed one"

# The repositories, served on 127.0.0.1, as the README adds them: apt-get and dnf each install
# the game into a throwaway root, checking the signatures.
command -v dnf >/dev/null || fail "no dnf to check the dnf repository with (scripts/setup release installs it)"
ln -s "$two/dist" "$www/current"
python3 -m http.server --bind 127.0.0.1 --directory "$www" "$port" >"$work/http.log" 2>&1 &
server=$!
for _ in $(seq 100); do
  python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=1)' "$url/tictactoe.sources" \
    2>/dev/null && break
  kill -0 "$server" 2>/dev/null || fail "cannot serve the repositories on 127.0.0.1:$port:"$'\n'"$(cat "$work/http.log")"
  sleep 0.1
done
# The clock of the systems in the roots below: where clock is an offset for faketime (+3y), the
# time that far ahead. Files keep their own times: apt asks the server for what changed since
# the time of the copy it has.
clock=
clocked() {
  if [ -n "$clock" ]; then NO_FAKE_STAT=1 faketime -f "$clock" "$@"; else "$@"; fi
}
# apt_in ROOT COMMAND ARG...: apt-get or apt-cache on the Debian system in ROOT, with the
# sources in ROOT alone; the command itself, never as_readme's apt-get, which calls this.
apt_in() {
  local root=$1 command=$2
  shift 2
  clocked "$(type -P "$command")" -q -o Dir="$root" -o Dir::State::status="$root/var/lib/dpkg/status" -o Dir::Etc::SourceList=/dev/null \
    -o Dir::Etc::SourceParts="$root/etc/apt/sources.list.d" -o Dir::Etc::Parts=/dev/null \
    -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts=/dev/null -o Dir::Log="$root/var/log/apt" \
    -o APT::Architecture=amd64 -o APT::Architectures::=amd64 -o Debug::NoLocking=1 -o APT::Sandbox::User=root \
    -o DPkg::Options::=--root="$root" -o DPkg::Options::=--log="$root/var/log/dpkg.log" \
    -o DPkg::Options::=--force-script-chrootless "$@"
}
# dnf_in ROOT ARG...: dnf on the system in ROOT/root, with the repositories in ROOT/etc/yum.repos.d
# alone.
dnf_in() {
  local root=$1
  shift
  mkdir -p "$root/root" "$root/log"
  clocked "$(type -P dnf)" -y --installroot="$root/root" --releasever=1 --forcearch=x86_64 --setopt=reposdir="$root/etc/yum.repos.d" \
    --setopt=cachedir="$root/cache" --setopt=logdir="$root/log" --setopt=persistdir="$root/persist" "$@"
}
# as_readme ROOT FOLDER LINES: the README's lines as a player runs them as root, on the
# throwaway system in ROOT, with the release served from FOLDER of $www in place of the
# README's address: curl writes under ROOT what the README writes under /etc, gpg reads it there,
# and apt-get and dnf work in ROOT, answering yes.
as_readme() {
  local root=$1 folder=$2 lines=$3
  mkdir -p "$root/etc/apt/sources.list.d" "$root/etc/yum.repos.d" "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" \
    "$root/var/lib/apt/lists/partial" "$root/var/cache/apt/archives/partial" "$root/var/log/apt"
  touch "$root/var/lib/dpkg/status"
  (
    set -euo pipefail
    curl() {
      local arguments=() argument
      for argument in "$@"; do
        argument=${argument/#\/etc\//$root/etc/}
        arguments+=("${argument/#https:\/\/example.org\/tictactoe/http://127.0.0.1:$port/$folder}")
      done
      command curl "${arguments[@]}"
      # The files that add the repositories name the address and the key's place of a player's.
      for file in "$root"/etc/apt/sources.list.d/tictactoe.sources "$root"/etc/yum.repos.d/tictactoe.repo; do
        [ ! -e "$file" ] || sed -i -e "s|$url|http://127.0.0.1:$port/$folder|" -e "s|: /etc/|: $root/etc/|" "$file"
      done
    }
    gpg() { command gpg --homedir "$work/readme-keyring" "${@/#\/etc\//$root/etc/}"; }
    apt-get() { apt_in "$root" apt-get -y "$@"; }
    dnf() { dnf_in "$root" "$@"; }
    mkdir -p -m 0700 "$work/readme-keyring"
    eval "$lines"
  )
}
adds_apt=$(readme_block tictactoe.sources)
adds_dnf=$(readme_block tictactoe.repo)
upgrades_apt=$(readme_block "apt-get upgrade")
upgrades_dnf=$(readme_block "dnf upgrade")
expected_output=$case.out
as_readme "$work/apt" current "$adds_apt" >"$work/apt.log" 2>&1 ||
  fail "apt-get does not install the game from the repository as the README says:"$'\n'"$(tail -n 20 "$work/apt.log")"
tr -d ' ' <"$work/apt.log" | grep -q "$fingerprint" || fail "the README's apt lines do not show the fingerprint $fingerprint"
plays "the game installed by apt-get" "$work/apt/usr/games/tictactoe"
# Two more roots, which stay at this first release until the third.
for first in apt dnf; do
  adds=adds_$first
  as_readme "$work/$first-first" current "${!adds}" >"$work/$first-first.log" 2>&1 ||
    fail "$first does not install the first release:"$'\n'"$(tail -n 20 "$work/$first-first.log")"
done
as_readme "$work/dnf" current "$adds_dnf" >"$work/dnf.log" 2>&1 ||
  fail "dnf does not install the game from the repository as the README says:"$'\n'"$(tail -n 20 "$work/dnf.log")"
grep -q "Importing GPG key" "$work/dnf.log" || fail "dnf installed the game without the repository's key"
grep -q "^metadata_expire=" "$work/dnf/etc/yum.repos.d/tictactoe.repo" || fail "tictactoe.repo keeps dnf's lists for two days"
plays "the game installed by dnf" "$work/dnf/root/usr/bin/tictactoe"
echo "ok: apt-get and dnf install the game from the signed repositories, as the README says"

# A repository whose signature does not match what it serves is refused by both.
cp -R "$two/dist" "$www/tampered"
sed -i 's/^Label: tictactoe$/Label: tampered/' "$www/tampered/repo/apt/dists/stable/Release" \
  "$www/tampered/repo/apt/dists/stable/InRelease"
echo "<!-- tampered -->" >>"$www/tampered/repo/rpm/repodata/repomd.xml"
as_readme "$work/apt-tampered" tampered "$adds_apt" >"$work/apt-tampered.log" 2>&1 &&
  fail "apt-get installed the game from a repository whose signature does not match"
grep -qiE "signature|not signed" "$work/apt-tampered.log" ||
  fail "apt-get refused the tampered repository, but not for its signature:"$'\n'"$(cat "$work/apt-tampered.log")"
as_readme "$work/dnf-tampered" tampered "$adds_dnf" >"$work/dnf-tampered.log" 2>&1 &&
  fail "dnf installed the game from a repository whose signature does not match"
grep -qiE "signature|gpg" "$work/dnf-tampered.log" ||
  fail "dnf refused the tampered repository, but not for its signature:"$'\n'"$(cat "$work/dnf-tampered.log")"
# dnf's upgrade, as the README gives it, fails aloud on such a repository, never "Complete!"
# with nothing done.
ln -sfn "$www/tampered" "$www/current"
as_readme "$work/dnf" current "$upgrades_dnf" >"$work/dnf-tampered-upgrade.log" 2>&1 &&
  fail "dnf upgrade passed on a repository whose signature does not match:"$'\n'"$(cat "$work/dnf-tampered-upgrade.log")"
grep -qiE "signature|gpg" "$work/dnf-tampered-upgrade.log" ||
  fail "dnf upgrade failed on the tampered repository, but not for its signature:"$'\n'"$(cat "$work/dnf-tampered-upgrade.log")"
ln -sfn "$two/dist" "$www/current"
echo "ok: a repository whose signature does not match is refused by apt-get and by dnf, its upgrade too"
grep -iE "signature|error" "$work/dnf-tampered-upgrade.log" | head -n 3 | sed 's/^/  dnf upgrade --refresh: /'
grep -iE "signature|not signed" "$work/apt-tampered.log" | head -n 3 | sed 's/^/  apt-get update: /'

# release_next CHECKOUT VERSION PREVIOUS: the release of VERSION, as doc/releasing.md makes it,
# committed in a clone of the checkout, with the previous release's dist/.
release_next() {
  git clone -q "$repo" "$1" || exit 1
  (cd "$1" && sed -i "s/^  VERSION $version$/  VERSION $2/" CMakeLists.txt &&
    { head -n 2 NEWS.md && printf '## %s (%s)\n\n- A release that the release check upgrades to.\n\n' "$2" \
      "$(date -u +%F)" && tail -n +3 NEWS.md; } >NEWS.next && mv NEWS.next NEWS.md &&
    git -c user.name=test -c user.email=test@example.org commit -qam "Release $2" &&
    scripts/release --sign "$key" --base-url "$url" --previous "$3" >"$1.log" 2>&1) ||
    fail "the release of $2 failed:"$'\n'"$(tail -n 20 "$1.log")"
}

# The next release, served in the same place: its repositories hold both releases, and the
# README's lines bring it as an upgrade.
next=$work/next
next_version=${version%.*}.$((${version##*.} + 1))
release_next "$next" "$next_version" "$two/dist"
ln -sfn "$next/dist" "$www/current"
as_readme "$work/apt" current "$upgrades_apt" >"$work/apt.log" 2>&1 ||
  fail "apt-get upgrade, as the README says, failed:"$'\n'"$(tail -n 20 "$work/apt.log")"
upgraded=$(dpkg-query --admindir="$work/apt/var/lib/dpkg" -W -f='${Version}' tictactoe)
[ "$upgraded" = "$next_version" ] || fail "apt-get upgrade left tictactoe $upgraded, not $next_version"
offered=$(apt_in "$work/apt" apt-cache madison tictactoe)
grep -q " $version " <<<"$offered" && grep -q " $next_version " <<<"$offered" ||
  fail "the apt repository does not offer both releases:"$'\n'"$offered"
as_readme "$work/dnf" current "$upgrades_dnf" >"$work/dnf.log" 2>&1 ||
  fail "dnf upgrade, as the README says, failed:"$'\n'"$(tail -n 20 "$work/dnf.log")"
upgraded=$(rpm --root "$work/dnf/root" -q --queryformat '%{VERSION}' tictactoe)
[ "$upgraded" = "$next_version" ] || fail "dnf upgrade left tictactoe $upgraded, not $next_version"
offered=$(dnf_in "$work/dnf" list --showduplicates tictactoe 2>&1)
grep -q " $version-1 " <<<"$offered" && grep -q " $next_version-1 " <<<"$offered" ||
  fail "the dnf repository does not offer both releases:"$'\n'"$offered"
echo "ok: the next release, with the previous one's packages, comes by the README's lines"
sed 's/^/  apt-cache madison: /' <<<"$(apt_in "$work/apt" apt-cache madison tictactoe)"
grep "^tictactoe\." <<<"$offered" | sed 's/^/  dnf list --showduplicates: /'
grep -E "^(Upgrading|Upgraded|Complete)|tictactoe" "$work/dnf.log" | sed 's/^/  dnf upgrade --refresh: /'
grep -E "^(Get|Setting up|Unpacking)" "$work/apt.log" | sed 's/^/  apt-get upgrade: /'

# The Windows installers of the two releases, under wine: installed, upgraded, refused, removed.
"$repo/tests/windows-installer.sh" "$two/dist" "$next/dist" "$case" || fail "the Windows installers"

# A release that fails once it has begun leaves the dist/ that it found as it was, and nothing
# of its own.
cp -R "$next/dist" "$work/next-dist"
mkdir -p "$work/failing"
printf '%s\n' '#!/bin/sh' 'exit 1' >"$work/failing/rpmsign"
chmod +x "$work/failing/rpmsign"
(cd "$next" && PATH=$work/failing:$PATH scripts/release --sign "$key" --base-url "$url" --previous "$two/dist") \
  >"$work/failed.log" 2>&1 && fail "a release whose rpmsign fails went ahead"
grep -q "release: rpmsign could not sign" "$work/failed.log" || fail "the release failed elsewhere:"$'\n'"$(tail "$work/failed.log")"
diff -r "$work/next-dist" "$next/dist" >/dev/null || fail "the failed release changed the dist/ it found"
[ -z "$(find "$next/build" -maxdepth 1 -name 'dist.*')" ] || fail "the failed release left its folder in build/"
echo "ok: a release that fails leaves the earlier dist/ as it was"

# The third release, years on: the roots that installed the first upgrade to it by the README's
# lines three years later, when a key with the two years' expiry of old would have lapsed. The
# key made as doc/releasing.md says has none, and needs no extension that dnf would not take.
third=$work/third
third_version=${version%%.*}.$(($(cut -d. -f2 <<<"$version") + 1)).0
release_next "$third" "$third_version" "$next/dist"
ln -sfn "$third/dist" "$www/current"
clock=+3y
as_readme "$work/apt-first" current "$upgrades_apt" >"$work/apt-third.log" 2>&1 ||
  fail "apt-get upgrade to the third release, three years on, failed:"$'\n'"$(tail -n 20 "$work/apt-third.log")"
as_readme "$work/dnf-first" current "$upgrades_dnf" >"$work/dnf-third.log" 2>&1 ||
  fail "dnf upgrade to the third release, three years on, failed:"$'\n'"$(tail -n 20 "$work/dnf-third.log")"
clock=
upgraded=$(dpkg-query --admindir="$work/apt-first/var/lib/dpkg" -W -f='${Version}' tictactoe)
[ "$upgraded" = "$third_version" ] ||
  fail "apt-get upgrade left tictactoe $upgraded, not $third_version:"$'\n'"$(tail -n 20 "$work/apt-third.log")"
upgraded=$(rpm --root "$work/dnf-first/root" -q --queryformat '%{VERSION}' tictactoe)
[ "$upgraded" = "$third_version" ] ||
  fail "dnf upgrade left tictactoe $upgraded, not $third_version:"$'\n'"$(tail -n 20 "$work/dnf-third.log")"
echo "ok: three years on, the third release comes by the README's lines to the roots that installed the first"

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
tictactoe-$version-windows-x64.msi
tictactoe-$version-windows-x64.zip
tictactoe-$version-windows-x86.msi
tictactoe-$version-windows-x86.zip
tictactoe-$version.tar.gz
tictactoe.json
tictactoe_${version}_amd64.deb
tictactoe_${version}_arm64.deb
tictactoe_${version}_armhf.deb
tictactoe_${version}_riscv64.deb
winget"
[ "$(LC_ALL=C ls)" = "$expected" ] || fail "dist/ holds:"$'\n'"$(ls)"
sha256sum --check --quiet SHA256SUMS || fail "SHA256SUMS does not check"
[ "$(wc -l <SHA256SUMS)" -eq 23 ] || fail "SHA256SUMS has $(wc -l <SHA256SUMS) lines, not 23"
for deb in *.deb; do
  lintian --pedantic --display-info "$deb" 2>&1 | grep -v "running with root privileges" >"$work/lintian"
  [ -s "$work/lintian" ] && fail "lintian on $deb:"$'\n'"$(cat "$work/lintian")"
  # The C library's source and GCC's, native or cross (riscv64's cross packages are Debian's -ports).
  built_using=$(dpkg-deb --field "$deb" Built-Using)
  grep -qE '(^|, )(glibc|cross-toolchain-base(-ports)?) \(= [^)]+\)' <<<"$built_using" &&
    grep -qE '(^|, )gcc-[0-9]+(-cross(-ports)?)? \(= [^)]+\)' <<<"$built_using" ||
    fail "$deb: Built-Using is $built_using"
done
for rpm in *.rpm; do
  rpmlint -c "$repo/packaging/rpm/rpmlint.toml" "$rpm" >"$work/rpmlint" 2>&1
  grep -q " 0 errors, 0 warnings" "$work/rpmlint" || fail "rpmlint on $rpm:"$'\n'"$(cat "$work/rpmlint")"
done
echo "ok: the files, their checksums, lintian, Built-Using, rpmlint"

# The manifests of winget and Scoop, by their schemas, naming the files with their checksums,
# at the project's address, or at the one the release was given.
for release in "$one/dist" "$two/dist"; do
  python3 "$repo/tests/manifests.py" "$release" "$repo/../shared/schemas" || fail "the manifests of $release"
done
grep -q "InstallerUrl: \"$url/tictactoe-$version-windows-x64.msi\"" "$two/dist/winget/tictactoe.tictactoe.installer.yaml" &&
  grep -q "\"url\": \"$url/tictactoe-$version-windows-x64.zip\"" "$two/dist/tictactoe.json" ||
  fail "the signed release's manifests do not name its files under $url"

# Readable by all, whatever the umask it was made under.
for release in "$one/dist" "$two/dist"; do
  [ "$(stat -c %a "$release")" = 755 ] || fail "$release is $(stat -c %a "$release"), not 755"
  [ -z "$(find "$release" -type f ! -perm 0644)" ] || fail "$release has files that are not 0644:"$'\n'"$(ls -l "$release")"
done
echo "ok: dist/ is 0755 and its files 0644"


# Each Linux program, from its .tar.gz, its .deb and its .rpm: of its machine, static, playing.
expected_output=$case.out
# Debian 12's rpm installs on Debian only when forced; Debian 13's has no such option.
force_debian=$(rpm --force-debian --version >/dev/null 2>&1 && echo --force-debian) || true
for machine in x86_64:amd64:x86_64:x86-64:native aarch64:arm64:aarch64:aarch64:qemu-aarch64-static \
  armhf:armhf:armv7hl:"ARM, EABI5":qemu-arm-static riscv64:riscv64:riscv64:RISC-V:qemu-riscv64-static; do
  IFS=: read -r name arch rpm_arch description launcher <<<"$machine"
  [ "$launcher" = native ] && launcher=
  mkdir -p "$work/$name/deb"
  tar -xzf "tictactoe-$version-linux-$name.tar.gz" -C "$work/$name"
  dpkg-deb -x "tictactoe_${version}_$arch.deb" "$work/$name/deb"
  rpm --root "$work/$name/rpm" --initdb &&
    rpm $force_debian --root "$work/$name/rpm" -i --ignorearch "tictactoe-$version-1.$rpm_arch.rpm" ||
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
cp "$repo/tests/web/package.json" "$repo/tests/web/package-lock.json" "$work/npm/" &&
  (cd "$work/npm" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null) || exit 1
NODE_PATH=$work/npm/node_modules node "$repo/tests/web/page-test.js" "$work/web/tictactoe-$version-web" \
  "$repo/tests/e2e/cases" >"$work/page.log" 2>&1 || fail "the page:"$'\n'"$(grep -A 20 '^not ok' "$work/page.log" | head -n 60)"
echo "ok: the WebAssembly program and the page"

# The Windows programs under the tests' runner, unsigned and signed: the 32-bit one wherever it
# starts 32-bit programs (natively or under qemu-i386), the 64-bit one everywhere; wine writes
# CR LF line ends.
sed 's/$/\r/' "$case.out" >"$work/out.crlf"
expected_output=$work/out.crlf
for name in x86:"PE32 executable (console) Intel 80386" x64:"PE32+ executable (console) x86-64"; do
  description=${name#*:}
  name=${name%%:*}
  for program in "$work/unsigned/tictactoe-$version-windows-$name/tictactoe.exe" \
    "$work/signed/tictactoe-$version-windows-$name/tictactoe.exe"; do
    file -b "$program" | grep -qF "$description" || fail "$program: $(file -b "$program")"
    if [ "$name" = x64 ] || "$repo/scripts/wine-run" --can-run-32-bit; then
      plays "$program" "$program" "$repo/scripts/wine-run"
    else
      echo "skipped: playing $program, as this machine cannot start 32-bit programs"
    fi
  done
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

# So is a code-signing certificate that cannot sign: one that its password does not open, one
# that has expired, and one that is not for code; each with its reason, before anything is built.
# refused WHAT REASON ARG...: the release with ARG... stops before building, saying REASON.
# The release is made in $bumped unless checkout names another.
refused() {
  local what=$1 reason=$2
  shift 2
  (cd "${checkout:-$bumped}" && scripts/release "$@") >"$work/refused.log" 2>&1 && fail "a release with $what went ahead"
  grep -qE "$reason" "$work/refused.log" || fail "the refusal of $what does not say why:"$'\n'"$(cat "$work/refused.log")"
  grep -q "release: building" "$work/refused.log" && fail "the refusal of $what came after building began"
  grep -q -F -- "$TICTACTOE_AUTHENTICODE_PASSWORD" "$work/refused.log" && fail "the refusal of $what shows the password"
  return 0
}
(export TICTACTOE_AUTHENTICODE_PASSWORD=wrong && refused "a wrong password" "does not open with the password" \
  --authenticode "$ca/code.p12") || exit 1
refused "an expired certificate" "expired on" --authenticode "$ca/expired.p12"
refused "a certificate that is not for code" "not for signing code" --authenticode "$ca/server.p12"
echo "ok: a certificate that does not open, has expired or is not for code is refused"

# So is a key that expires, which dnf's players would lose once it has; and a key with a
# passphrase when no file gives it and no terminal is there to ask for it.
refused "a key that expires" "expires on [0-9-]*: dnf never takes an extended key" --sign "$expiring"
gpgconf --kill gpg-agent
(unset TICTACTOE_SIGNING_PASSPHRASE_FILE &&
  refused "a protected key without its passphrase" "needs a terminal to ask for it, or TICTACTOE_SIGNING_PASSPHRASE_FILE" \
    --sign "$key" </dev/null) || exit 1
echo "ok: a key that expires, and a protected key without its passphrase, are refused"

# So is a previous release that is none, is not older, or whose repositories another key signed.
mkdir -p "$work/not-a-release"
refused "a previous release that is none" "is not a release" --sign "$key" --previous "$work/not-a-release"
refused "a newer previous release" "is $next_version, not older than $version" --sign "$key" --previous "$next/dist"
refused "a previous release of the same version" "is $version, not older" --sign "$key" --previous "$two/dist"
checkout=$next refused "a previous release signed by another key" "is not signed by $other" --sign "$other" \
  --previous "$two/dist"
echo "ok: a previous release that is none, is not older or has another key is refused"

# So is a text that names a file of another version.
(cd "$bumped" && echo 'Unpack `tictactoe-0.9.0-web.zip`.' >>README.md &&
  git -c user.name=test -c user.email=test@example.org commit -qam "Name an old release") || exit 1
refused "a README that names another version" "README.md:[0-9]+:.*tictactoe-0.9.0"
(cd "$bumped" && git reset -q --hard HEAD~1) || exit 1
echo "ok: a text that names another version is refused"

# An unknown option, or an argument where none belongs, stops the release with its usage.
for arguments in "--frobnicate" "stray" "--sign $key stray" "--sign" "--timestamp http://127.0.0.1:9/"; do
  # shellcheck disable=SC2086 # the arguments are words
  refused "the arguments $arguments" "^usage: scripts/release " $arguments
done
echo "ok: unknown options and stray arguments are refused with the usage"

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
