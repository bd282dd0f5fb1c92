#!/usr/bin/env python3
"""Shows, from the system calls of whole games, that output reaches the window line by line:
every line the game ends is written out by itself, and each prompt or message is written
before the read that waits for its answer.

Standard input is a terminal, which hands over one line per read, as a person types them.
Standard output is a pipe, where nothing but the game's own flushing pushes the text out.

    line-by-line.py GAME
"""

import os
import re
import subprocess
import sys
import tempfile
import termios
from pathlib import Path

sys.path[:0] = [str(Path(__file__).resolve().parent / "e2e"), str(Path(__file__).resolve().parent.parent / "tools")]
import compose  # noqa: E402  the cases, and how the game writes them out
from texts import FAREWELL, RANGE, TAKEN, prompt  # noqa: E402  the game's texts

# Whole games with prompts, both messages, a win, a draw and a quit. Each answer is typed on a
# line of its own, so that every prompt and message waits for a read.
CASES = ["draw", "win-for-o-on-diagonal", "taken-then-out-of-range-then-move"]
ASKING = {prompt("X"), prompt("O"), RANGE, TAKEN, FAREWELL}
READ = "<read>"

CALL = re.compile(r'^(read|write)\((\d+), (?:"((?:\\x[0-9a-f]{2})*)")?')


def expected(name):
    events = []
    for piece in compose.writes(name):
        events.append(piece)
        if piece in ASKING:
            events.append(READ)  # the farewell's is the wait for Enter
    return events


def observed(game, answers, trace):
    """The game's writes to standard output and reads from standard input, in order."""
    leader, follower = os.openpty()
    mode = termios.tcgetattr(follower)
    mode[3] &= ~termios.ECHO
    termios.tcsetattr(follower, termios.TCSANOW, mode)
    os.write(leader, "".join(f"{answer}\n" for answer in answers).encode() + b"\x04")
    strace = ["strace", "-qq", "-o", trace, "-e", "trace=read,write", "-e", "signal=none", "-s", "100000", "-xx"]
    try:
        run = subprocess.run(strace + [game], stdin=follower, capture_output=True, timeout=60, check=False)
    finally:
        os.close(follower)
        os.close(leader)
    events = []
    for line in Path(trace).read_text(encoding="ascii").splitlines():
        call = CALL.match(line)
        if call and call[1] == "read" and call[2] == "0":
            events.append(READ)
        elif call and call[1] == "write" and call[2] == "1":
            events.append(bytes.fromhex(call[3].replace("\\x", "")).decode("ascii"))
    return run, events


def main():
    game = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for name in CASES:
            answers = compose.CASE_LIST[name][0].split()
            run, events = observed(game, answers, os.path.join(work, "trace"))
            want = expected(name)
            problem = None
            if run.returncode != 0 or run.stderr:
                problem = f"exit status {run.returncode}, standard error {run.stderr!r}"
            elif events != want:
                at = next((i for i, (a, b) in enumerate(zip(events, want)) if a != b), min(len(events), len(want)))
                problem = f"at call {at}: {events[at:at + 3]!r}, expected {want[at:at + 3]!r}"
            if problem:
                print(f"FAIL: {name}: {problem}")
                failures += 1
            else:
                print(f"ok: {name}: {len(want)} calls, each line written by itself")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
