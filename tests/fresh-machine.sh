#!/usr/bin/env bash
# The README's steps on a machine made from nothing: a new minimal Debian 12 root (mmdebstrap
# --variant=minbase, from the machine's own Debian mirror) holding only what the README names
# first, CMake, Ninja and g++, and a clone of the last commit. In it the README's first command
# builds a game that plays; scripts/setup installs the rest; the page's npm packages are put in
# an npm cache beforehand, outside the root; then, with no network at all, every preset
# configures and builds, the page from that cache, and the game installs under ~/.local as the
# README says. Run as root, before each release (doc/releasing.md): it installs in the root all
# that scripts/setup names, and prints what apt says that takes.
#   tests/fresh-machine.sh
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "FAIL: $*"
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "run it as root: it makes a Debian root and works in it with chroot"
command -v mmdebstrap >/dev/null || fail "no mmdebstrap: install Debian's mmdebstrap (scripts/setup release)"
command -v node >/dev/null || fail "no node to fill the npm cache with: install Debian's nodejs (scripts/setup web)"

work=$(mktemp -d /var/tmp/tictactoe-fresh.XXXXXX)
root=$work/root
mounted=()
# Unmounts what was mounted, the last first; only then, and never across a mount that is still
# there, is the root deleted.
cleanup() {
  local i process
  # Whatever still runs in the root (an agent that a package's set-up started) ends first.
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/root" 2>/dev/null)" != "$root" ] || kill -9 "${process#/proc/}" 2>/dev/null || true
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" || umount --lazy "${mounted[i]}" || true
  done
  if findmnt --raw --noheadings --output TARGET | grep -q "^$work/"; then
    echo "fresh-machine: something is still mounted under $work, which is left as it is" >&2
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
mount_in_root() { # mount_in_root TARGET MOUNT-ARGUMENTS...
  mkdir -p "$root$1"
  mount "${@:2}" "$root$1"
  mounted+=("$root$1")
}
started=$SECONDS
stage() { echo "fresh-machine: $* ($((SECONDS - started)) s in)"; }

stage "a minimal Debian 12 root with CMake, Ninja and g++"
scripts/debian-sources | mmdebstrap --quiet --variant=minbase --include=cmake,ninja-build,g++ bookworm \
  "$root" - >"$work/mmdebstrap.log" 2>&1 || fail "mmdebstrap: $(tail -n 20 "$work/mmdebstrap.log")"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount_in_root /proc -t proc proc
mount_in_root /sys -t sysfs sysfs
mount_in_root /dev --bind /dev
mount_in_root /dev/pts --bind /dev/pts
mkdir -p "$work/npm-cache"
mount_in_root /var/cache/tictactoe-npm --bind "$work/npm-cache"
git clone --quiet "$PWD" "$root/root/tictactoe"

# in_root [--offline] COMMAND: runs the shell command in the clone, as a login with a bare
# environment would; --offline cuts the network and points npm at the cache filled beforehand.
in_root() {
  local offline=()
  if [ "$1" = --offline ]; then
    offline=(unshare --net)
    shift
  fi
  "${offline[@]}" chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin ${offline:+npm_config_offline=true} \
    npm_config_cache=/var/cache/tictactoe-npm bash -c "set -euo pipefail; cd /root/tictactoe; $1"
}
case=tests/e2e/cases/win-on-top-row

stage "the README's first command"
first=$(sed -n '/^```sh$/{n;p;q}' README.md)
in_root "$first" <"$case.in" >"$work/first.out" 2>"$work/first.err" ||
  fail "the README's first command: $(tail -n 20 "$work/first.err")"
# What the game wrote comes after the build's own lines.
tail -c "$(wc -c <"$case.out")" "$work/first.out" | cmp -s - "$case.out" ||
  fail "the README's first command: the game's output is not the transcript: $(tail -n 20 "$work/first.out")"

stage "scripts/setup"
in_root scripts/setup >"$work/setup.log" 2>&1 || fail "scripts/setup: $(tail -n 20 "$work/setup.log")"
grep -E "^(Need to get|After this operation)" "$work/setup.log" | sed 's/^/fresh-machine:   /'

# The root's own npm, as a cache that one npm filled may not answer another, run outside the
# root by this machine's node, with this machine's network and npm settings.
stage "the page's npm packages put in the cache outside the root, by the root's npm"
mkdir "$work/npm"
cp web/package.json web/package-lock.json "$work/npm/"
(cd "$work/npm" && NODE_PATH=$root/usr/share/nodejs:$root/usr/lib/nodejs node "$root/usr/share/nodejs/npm/bin/npm-cli.js" \
  ci --omit=dev --ignore-scripts --no-audit --no-fund --loglevel=error --cache "$work/npm-cache") >"$work/npm.log" 2>&1 ||
  fail "filling the npm cache: $(tail -n 20 "$work/npm.log")"

stage "offline: an npm cache that lacks a package fails at once, naming it"
in_root --offline 'npm=$(mktemp -d) && cp web/package.json web/package-lock.json "$npm" && cd "$npm" &&
  timeout 60 npm ci --omit=dev --ignore-scripts --no-audit --no-fund --cache "$npm/empty"' >"$work/empty.log" 2>&1 &&
  fail "npm ci took an empty cache"
grep -q "ENOTCACHED" "$work/empty.log" && grep -qE "request to https?://[^ ]+/[^ /]+ failed" "$work/empty.log" ||
  fail "npm ci with an empty cache did not name what it lacks: $(tail -n 20 "$work/empty.log")"

for preset in $(scripts/presets all); do
  stage "offline: the $preset preset configured and built"
  in_root --offline "rm -rf build/$preset && cmake --preset $preset && cmake --build --preset $preset" \
    >"$work/$preset.log" 2>&1 || fail "$preset: $(tail -n 30 "$work/$preset.log")"
done
[ -s "$root/root/tictactoe/build/web/site/index.html" ] || fail "the web preset made no page"

stage "offline: the game installed under ~/.local, found by PATH and man as the README says"
in_root --offline 'cmake --install build/play --prefix ~/.local >/dev/null && export PATH="$HOME/.local/bin:$PATH" &&
  cd / && tictactoe && man -w tictactoe' <"$case.in" >"$work/installed.out" 2>&1 ||
  fail "the installed game: $(tail -n 20 "$work/installed.out")"
grep -q "^/root/.local/share/man/man6/tictactoe.6" "$work/installed.out" ||
  fail "man does not find the installed page: $(tail -n 3 "$work/installed.out")"

stage "passed; the root held $(du -sh --one-file-system "$root" | cut -f1)"
