#!/usr/bin/env python3
"""The farewell's two edges, with standard input held open so that a wait for Enter shows:
the rest of the last answer's line is thrown away up to 1000 characters, and a farewell that
cannot be written ends the game at once instead of waiting. Every wait is bounded.

    farewell.py GAME CASES_DIR
"""

import os
import select
import signal
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import texts  # noqa: E402  the game's texts

BOUND = 10  # seconds for anything the game should do at once
SETTLE = 0.5  # how long a game that waits must still be waiting


def read_until(pipe, text):
    """What the game writes, up to and including text; None if it does not come in time."""
    data = b""
    deadline = time.monotonic() + BOUND
    while text.encode() not in data:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([pipe], [], [], left)[0]:
            return None
        chunk = os.read(pipe.fileno(), 4096)
        if not chunk:
            return None
        data += chunk
    return data


def ends(game, timeout):
    try:
        game.wait(timeout)
        return True
    except subprocess.TimeoutExpired:
        return False


def discard_limit(path, cases):
    """Quits with text after the 0: a rest of line of 1000 characters, its line end included, is
    thrown away whole and the game waits for Enter; a longer one is cut at 1000, and what is
    left of it answers the wait."""
    failures = []
    for rest, waits in [(1000, True), (1001, False)]:
        name = f"a rest of {rest} characters"
        game = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        game.stdin.write(b"0" + b"x" * (rest - 1) + b"\n")
        game.stdin.flush()
        output = read_until(game.stdout, texts.FAREWELL)
        if output is None:
            failures.append(f"{name}: no farewell")
        elif waits and ends(game, SETTLE):
            failures.append(f"{name}: the game did not wait for Enter")
        elif not waits and not ends(game, BOUND):
            failures.append(f"{name}: the line end did not answer the wait")
        game.stdin.close()
        if not ends(game, BOUND):
            failures.append(f"{name}: the game does not end")
            game.kill()
            game.wait()
        output = (output or b"") + game.stdout.read()
        game.stdout.close()
        if game.returncode != 0:
            failures.append(f"{name}: exit status {game.returncode}")
        if output != (cases / "quit-at-once.out").read_bytes():
            failures.append(f"{name}: output differs from the quit-at-once transcript")
    return failures


def reader_gone(path):
    """The reader closes the output after the first prompt, then the answer 0 comes. With SIGPIPE
    ignored, the farewell's write fails, and the game stops with status 1 and the reason."""

    def ignore_sigpipe():
        signal.signal(signal.SIGPIPE, signal.SIG_IGN)

    game = subprocess.Popen(
        [path],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        preexec_fn=ignore_sigpipe,  # pylint: disable=subprocess-popen-preexec-fn
    )
    failures = []
    if read_until(game.stdout, texts.prompt("X")) is None:
        failures.append("reader gone: no prompt")
    game.stdout.close()
    game.stdin.write(b"0\n")
    game.stdin.flush()
    if ends(game, BOUND):
        errors = game.stderr.read()
        if game.returncode != 1 or errors != b"tictactoe: write error: Broken pipe\n":
            failures.append(f"reader gone: exit status {game.returncode}, standard error {errors!r}")
    else:
        failures.append("reader gone: the game waits for Enter with nobody to see it")
        game.kill()
        game.wait()
    game.stdin.close()
    game.stderr.close()
    return failures


def main():
    game, cases = sys.argv[1], Path(sys.argv[2])
    failures = discard_limit(game, cases) + reader_gone(game)
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print("ok: the discard limit on both sides, and a farewell that cannot be written")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
