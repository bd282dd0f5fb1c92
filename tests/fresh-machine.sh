#!/usr/bin/env bash
# The README's steps on a machine made from nothing: a new minimal root of Debian SUITE (bookworm,
# Debian 12, or trixie, Debian 13; mmdebstrap --variant=minbase, from the machine's own Debian
# mirror) holding only what the README names first, CMake, Ninja and g++, with sudo and an
# ordinary user who may use it, and a clone of the last commit in that user's home. There, as
# that user, the README's first command builds a game that plays, and its test command,
# scripts/test, installs the rest through sudo and passes. Before that, a package that the
# release's archive lacks stops scripts/install-packages with nothing changed. Then, with no
# network at all and an empty npm cache, the page builds, and the game installs under ~/.local
# as the README says. The root runs
# in a mount namespace of its own whose root it is (not a chroot), so that the browsers and wine
# can make the user namespaces they sandbox themselves in, as on a real machine. It trusts the
# certificate authorities that this machine adds to Debian's. Run as root, before each release
# (doc/releasing.md), for each suite: it prints what apt installed and each stage's time.
#   tests/fresh-machine.sh SUITE
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "FAIL: $*"
  exit 1
}
suite=${1:-}
case $suite in
  bookworm | trixie) ;;
  *) fail "usage: tests/fresh-machine.sh bookworm|trixie" ;;
esac
[ "$(id -u)" -eq 0 ] || fail "run it as root: it makes a Debian root and works in it"
command -v mmdebstrap >/dev/null || fail "no mmdebstrap: install Debian's mmdebstrap (scripts/setup release)"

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
stage() { echo "fresh-machine: $suite: $* ($((SECONDS - started)) s in)"; }

stage "a minimal Debian root with CMake, Ninja, g++ and sudo"
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
scripts/debian-sources | sed "s/ $release\(-[a-z]*\)\? / $suite\1 /" |
  mmdebstrap --quiet --variant=minbase --include=cmake,ninja-build,g++,sudo "$suite" "$root" - \
    >"$work/mmdebstrap.log" 2>&1 || fail "mmdebstrap: $(tail -n 20 "$work/mmdebstrap.log")"
cp /etc/resolv.conf "$root/etc/resolv.conf"
if [ -d /usr/local/share/ca-certificates ]; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp -R /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi
# The root keeps the device files that mmdebstrap made in its /dev: what runs there as root (a
# package's set-up) never reaches this machine's.
mount_in_root /proc -t proc proc
mount_in_root /sys -t sysfs sysfs
mount_in_root /dev/pts --bind /dev/pts
mount_in_root /dev/shm -t tmpfs tmpfs
user=player
chroot "$root" useradd --create-home --shell /bin/bash "$user"
echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
git clone --quiet "$PWD" "$root/home/$user/tictactoe"
chroot "$root" chown -R "$user:$user" "/home/$user/tictactoe"

# in_root [--offline] COMMAND: runs the shell command in the clone, as the user, as a login
# with a bare environment would, in mount and process namespaces whose root is the Debian root,
# so that whatever the command leaves running (an agent, a wine server) ends with it; the shell
# that starts it stays, as the namespace's first process, to reap the processes orphaned there,
# as init does. --offline cuts the network and gives npm an empty cache, which it may not fill.
in_root() {
  local offline=()
  if [ "$1" = --offline ]; then
    offline=(--net)
    shift
  fi
  unshare --mount --pid --fork "${offline[@]}" bash -c 'set -e
    mount --make-rprivate /
    mount --rbind "$1" "$1"
    cd "$1"
    mkdir -p .host
    pivot_root . .host
    umount --lazy /.host
    mount -t proc proc /proc
    shift
    status=0
    "$@" || status=$?
    exit "$status"' _ "$root" /usr/sbin/runuser -u "$user" -- /usr/bin/env -i HOME="/home/$user" USER="$user" LANG=C.UTF-8 \
    TERM=dumb PATH=/usr/local/bin:/usr/bin:/bin:/usr/games ${offline:+npm_config_offline=true} \
    ${offline:+npm_config_cache=/nonexistent} bash -c "set -euo pipefail; cd ~/tictactoe; $1"
}
case=tests/e2e/cases/win-on-top-row
# The README's one-line commands, in the order it gives them: the first plays, the second tests.
first=$(sed -n '/^```sh$/{n;p;q}' README.md)
tests=$(awk '/^```sh$/ { inside = 1; lines = 0; next } /^```$/ { if (inside && lines == 1 && line ~ /test/) { print line; exit } inside = 0; next }
  inside { lines++; line = $0 }' README.md)
[ -n "$tests" ] || fail "the README gives no one-line test command"

stage "the README's first command, as $user"
in_root "$first" <"$case.in" >"$work/first.out" 2>"$work/first.err" ||
  fail "the README's first command: $(tail -n 20 "$work/first.err")"
# What the game wrote comes after the build's own lines.
tail -c "$(wc -c <"$case.out")" "$work/first.out" | cmp -s - "$case.out" ||
  fail "the README's first command: the game's output is not the transcript: $(tail -n 20 "$work/first.out")"

stage "a package that the archive lacks: named, and nothing changed"
in_root 'scripts/install-packages wine32:i386 no-such-package-here' >"$work/lacking.log" 2>&1 &&
  fail "install-packages installed a package that the archive lacks"
grep -q "no-such-package-here" "$work/lacking.log" || fail "install-packages did not name the package: $(cat "$work/lacking.log")"
[ -z "$(chroot "$root" dpkg --print-foreign-architectures)" ] || fail "install-packages added an architecture to dpkg"
chroot "$root" dpkg-query -W -f='${Status}\n' wine32:i386 2>/dev/null | grep -q "installed" &&
  fail "install-packages installed wine32:i386 beside the package that the archive lacks"

stage "the README's test command, $tests, as $user"
in_root "$tests" </dev/null >"$work/test.log" 2>&1 || fail "$tests: $(tail -n 40 "$work/test.log")"
grep -E "^install-packages: |tests passed|^ok: |^scripts/test: passed" "$work/test.log" | sed 's/^/fresh-machine:   /'
[ -c "$root/dev/null" ] || fail "$tests left /dev/null as $(stat -c %F "$root/dev/null")"

stage "offline, with an empty npm cache: the page configured and built"
in_root --offline "cmake --preset web -B build/web-offline && cmake --build build/web-offline" \
  >"$work/web-offline.log" 2>&1 || fail "the page offline: $(tail -n 30 "$work/web-offline.log")"
[ -s "$root/home/$user/tictactoe/build/web-offline/site/index.html" ] || fail "the offline build made no page"

stage "offline: the game installed under ~/.local, found by PATH and man as the README says"
in_root --offline 'cmake --install build/play --prefix ~/.local >/dev/null && export PATH="$HOME/.local/bin:$PATH" &&
  cd / && tictactoe && man -w tictactoe' <"$case.in" >"$work/installed.out" 2>&1 ||
  fail "the installed game: $(tail -n 20 "$work/installed.out")"
grep -q "^/home/$user/.local/share/man/man6/tictactoe.6" "$work/installed.out" ||
  fail "man does not find the installed page: $(tail -n 3 "$work/installed.out")"

stage "passed; the root held $(du -sh --one-file-system "$root" | cut -f1)"
