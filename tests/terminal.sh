#!/usr/bin/env bash
# The game in a real terminal: a detached tmux pane of a fixed size, keys typed with send-keys,
# the screen read with capture-pane. Every wait is polled with a bound, never slept out.
#   terminal.sh GAME
set -uo pipefail

game=$(realpath "$1")
. "$(dirname "$0")/util.sh"
title=$(text title | expand)
prompt_x=$(shown prompt X)
prompt_o=$(shown prompt O)
taken=$(shown taken)
range=$(shown range)
farewell=$(shown farewell)
runs=0 # each pane gets a tmux server of its own, so that no two runs meet
tmux() { command tmux -L "tictactoe-test-$$-$runs" -f /dev/null "$@"; }
trap 'tmux kill-server 2>/dev/null; rm -rf "$work"' EXIT

# The visible screen, and everything the pane still holds (scroll-back included).
screen() { tmux capture-pane -p -t game 2>/dev/null; }
everything() { tmux capture-pane -p -S - -E - -t game 2>/dev/null; }

# until TEST...: waits up to 10 seconds for TEST to succeed.
until_true() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || return 1
    sleep 0.05
  done
}
shows() { screen | grep -qF -- "$1"; }
count() { everything | grep -cF -- "$1"; }
exited() { [ -s "$work/status" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# The number of read(2) on this machine, as /proc/PID/syscall gives it for a process blocked there.
case "$(uname -m)" in
  x86_64) read_call=0 ;;
  aarch64 | riscv64) read_call=63 ;;
  arm* | i?86) read_call=3 ;;
  *) read_call=unknown ;;
esac
# Whether the game waits for a line from its terminal: its screen then stays as it is until
# something is typed.
reading() {
  local pid
  pid=$(pgrep -f -x "$game" | head -n 1)
  [ -n "$pid" ] && [ "$(cut -d' ' -f1,2 "/proc/$pid/syscall" 2>/dev/null)" = "$read_call 0x0" ]
}

# wait_for TEXT STEP: the screen shows TEXT. It fails as soon as it cannot come any more: when
# the game has ended, or has waited half a second for input without showing it (the pane is
# given that long to show what the game wrote before its read); and after 10 seconds at most.
wait_for() {
  local tries=0 waited=0
  until shows "$1"; do
    if exited; then
      shows "$1" || fail "$2: the game ended without showing '$1'"$'\n'"$(screen)"
      return
    fi
    if reading; then
      waited=$((waited + 1))
      [ "$waited" -lt 10 ] || fail "$2: the game waits for input without showing '$1'"$'\n'"$(screen)"
    fi
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || fail "$2: never showed '$1'"$'\n'"$(screen)"
    sleep 0.05
  done
}

# start [SETUP]: a new pane whose shell runs SETUP, prints some text, then runs the game; the
# game's exit status goes to $work/status. TERM is set here, not taken from whoever runs the
# test, so that the game sees a terminal that clears.
start() {
  rm -f "$work/status"
  tmux kill-server 2>/dev/null
  runs=$((runs + 1))
  tmux new-session -d -s game -x 100 -y 40 \
    "export TERM=screen; ${1:-:}; echo 'text from before the game'; \"$game\"; echo \$? >'$work/status'; sleep 60"
}
type_line() { tmux send-keys -t game -l -- "$1" && tmux send-keys -t game Enter; }

# ends_on_enter NAME: after the farewell the game waits for Enter, then ends with status 0.
ends_on_enter() {
  sleep 0.2 # a game that did not wait would have ended by now
  exited && fail "$1: the game did not wait for Enter"
  tmux send-keys -t game Enter
  until_true exited || fail "$1: Enter did not end the game"
  [ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "$1: exit status $(cat "$work/status" 2>/dev/null)"
}

# A whole game: each screen on an emptied window, messages below the prompt without a redraw.
start
wait_for "$prompt_x" "first screen"
everything | grep -q "text from before the game" && fail "first screen: earlier text remains"
[ "$(screen | sed -n 2p)" = "$title" ] ||
  fail "first screen: the title is not the second line"$'\n'"$(screen)"

type_line 5
wait_for "$prompt_o" "second screen"
[ "$(count "$prompt_x")" -eq 0 ] || fail "second screen: the first screen remains"
[ "$(count "$title")" -eq 1 ] || fail "second screen: not one title"

type_line 5
wait_for "$taken" "taken cell"
type_line 12
wait_for "$range" "out of range"
[ "$(count "$title")" -eq 1 ] || fail "messages: the board was drawn again"
[ "$(screen | grep -n -F -e "$prompt_o" -e "$taken" -e "$range" | cut -d: -f1 | tr '\n' ' ')" \
  = "16 18 21 " ] || fail "messages: not below the prompt, in order"$'\n'"$(screen)"

for cell in 1 9 2 3 4 7; do # O takes 1, 2 and 4; X takes 9, 3 and 7, which wins with 5
  type_line "$cell"
done
wait_for "$(shown win X)" "win"
wait_for "$farewell" "farewell"
[ "$(count "$title")" -eq 1 ] || fail "win screen: not on an emptied window"
ends_on_enter "after the win"
echo "ok: a whole game"

# 0 with more text on its line: the farewell throws that text away and waits for a new Enter.
start
wait_for "$prompt_x" "first screen"
type_line "0 7 8 and more"
wait_for "$farewell" "quit with text"
ends_on_enter "quit with text"
echo "ok: quit with text after the 0"

# The terminal hangs up while the game waits: it ends, and does not spin on the dead terminal.
# Once as usual (SIGHUP), once with SIGHUP ignored, when it is the failed reads that end it.
for setup in ":" "trap '' HUP"; do
  start "$setup"
  wait_for "$prompt_x" "hang-up"
  pid=$(pgrep -f -x "$game" | head -n 1)
  [ -n "$pid" ] || fail "hang-up ($setup): no game running"
  tmux kill-server
  until_true gone "$pid" || {
    kill -9 "$pid"
    fail "hang-up ($setup): the game goes on"
  }
  echo "ok: hang-up ($setup)"
done
