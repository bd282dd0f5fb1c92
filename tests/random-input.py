#!/usr/bin/env python3
"""Plays the real game on a few hundred seeded random inputs and checks what must hold for
any input: the game ends in time with status 0 and nothing on standard error; its output is
made only of the known screens, prompts and messages and ends with the farewell; each board
is the one before it plus one mark, X first, the marks alternating; a game ends on a line or
a full board, and not before.

    random-input.py GAME [--seed N] [--count N]
"""

import argparse
import random
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import texts  # noqa: E402  the game's texts, written once

LINES = [(0, 1, 2), (3, 4, 5), (6, 7, 8), (0, 3, 6), (1, 4, 7), (2, 5, 8), (0, 4, 8), (2, 4, 6)]
FRESH = list("123456789")

# A screen with its nine cells captured; the placeholders are characters no text of the game has.
_placeholders = "".join(chr(0x2460 + i) for i in range(9))
_screen = re.escape(texts.screen(_placeholders, False))
for ch in _placeholders:
    _screen = _screen.replace(re.escape(ch), "([1-9XO ])")
PIECES = [
    ("screen", re.compile(_screen)),
    ("prompt", re.compile(re.escape(texts.prompt("@")).replace("@", "([XO])"))),
    ("range", re.compile(re.escape(texts.RANGE))),
    ("taken", re.compile(re.escape(texts.TAKEN))),
    ("win", re.compile(re.escape(texts.win("@")).replace("@", "([XO])"))),
    ("draw", re.compile(re.escape(texts.DRAW))),
    ("farewell", re.compile(re.escape(texts.FAREWELL))),
]


def pieces(output):
    """Splits the output into known pieces; raises ValueError on anything else."""
    at = 0
    while at < len(output):
        for name, pattern in PIECES:
            found = pattern.match(output, at)
            if found:
                yield name, found.groups()
                at = found.end()
                break
        else:
            raise ValueError(f"unknown text at {at}: {output[at:at + 80]!r}")


def has_line(cells, mark):
    return any(all(cells[i] == mark for i in line) for line in LINES)


def check(output):
    """Returns what is wrong with one run's output, or None."""
    try:
        found = list(pieces(output))
    except ValueError as error:
        return str(error)
    if not found or found[-1][0] != "farewell" or [n for n, _ in found].count("farewell") != 1:
        return "does not end with the one farewell"
    board, mover, ended, screens = None, "X", False, 0
    for index, (name, groups) in enumerate(found[:-1]):
        after = found[index + 1][0]
        if ended:
            return f"{name} after the game ended"
        if name == "screen":
            cells = list(groups)
            screens += 1
            if board is None:
                if cells != FRESH:
                    return f"first board {cells}"
            else:
                changed = [i for i in range(9) if cells[i] != board[i]]
                if after in ("win", "draw"):
                    # The final board: the last move, and on a win every free cell blanked.
                    placed = [i for i in range(9) if board[i] not in "XO" and cells[i] in "XO"]
                    if len(placed) != 1 or cells[placed[0]] != mover:
                        return f"final board {cells} after {board}: not one mark of {mover}"
                    for i in range(9):
                        if i != placed[0] and board[i] not in "XO" and cells[i] != (" " if after == "win" else board[i]):
                            return f"final board {cells}: cell {i + 1}"
                elif len(changed) != 1 or board[changed[0]] not in "123456789" or cells[changed[0]] != mover:
                    return f"board {cells} after {board}: not one mark of {mover}"
                if after not in ("win", "draw"):
                    if has_line(cells, mover) or all(c in "XO" for c in cells):
                        return f"board {cells}: the game should have ended"
                    mover = "O" if mover == "X" else "X"
            board = cells
            if after not in ("prompt", "win", "draw"):
                return f"screen followed by {after}"
        elif name == "prompt":
            if groups[0] != mover:
                return f"prompt for {groups[0]}, {mover} to move"
        elif name in ("range", "taken"):
            if found[index - 1][0] not in ("prompt", "range", "taken"):
                return f"{name} message not below a prompt"
        elif name == "win":
            if groups[0] != mover or not has_line(board, mover):
                return f"win for {groups[0]} on {board}"
            ended = True
        elif name == "draw":
            if has_line(board, mover) or not all(c in "XO" for c in board):
                return f"draw on {board}"
            ended = True
    if screens == 0:
        return "no screen"
    return None


SPACES = [b" ", b"\t", b"\n", b"\r", b"\v", b"\f", b"\r\n", b"  \n\n"]


def token(rng, noisy):
    """One answer; only a noisy input has the kinds that end a game at once."""
    kind = rng.random() if noisy else rng.random() * 0.82
    if kind < 0.70:
        return str(rng.randint(1, 9)).encode()
    if kind < 0.76:
        return str(rng.choice([10, 42, 100, -1, -9, rng.randint(-99999, 99999)])).encode()
    if kind < 0.82:
        return str(rng.choice([2**31, -(2**31) - 1, 2**31 - 1, 10**rng.randint(10, 40)])).encode()
    if kind < 0.86:
        return rng.choice([b"+5", b"-0", b"007", b"+", b"-", b"--3"])
    if kind < 0.90:
        return bytes([rng.randint(128, 255)]) + rng.choice([b"", b"5"])
    if kind < 0.94:
        return rng.choice([b"a", b"x", b"O", b"5a", b"0x5", b"1e3", b"\x00"])
    if kind < 0.97:
        return b"0"
    return b""


def generate(rng):
    noisy = rng.random() < 0.4
    data = b"".join(token(rng, noisy) + rng.choice(SPACES) for _ in range(rng.randint(0, 40)))
    return data if rng.random() < 0.7 else data.rstrip(b" \t\r\n\v\f")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--seed", type=int, default=20261216)
    parser.add_argument("--count", type=int, default=300)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    failed = 0
    outcomes = {}
    for run in range(args.count):
        given = generate(rng)
        try:
            done = subprocess.run([args.game], input=given, capture_output=True, timeout=10)
        except subprocess.TimeoutExpired:
            problem = "did not end within 10 seconds"
        else:
            problem = None
            if done.returncode != 0:
                problem = f"exit status {done.returncode}"
            elif done.stderr:
                problem = f"standard error: {done.stderr[:200]!r}"
            else:
                problem = check(done.stdout.decode("ascii", errors="replace"))
                ended = done.stdout.decode("ascii", errors="replace")
                won = texts.win("X") in ended or texts.win("O") in ended
                kind = "win" if won else "draw" if texts.DRAW in ended else "quit"
                outcomes[kind] = outcomes.get(kind, 0) + 1
        if problem:
            failed += 1
            if failed <= 5:
                print(f"FAIL run {run} (seed {args.seed}): {problem}\n  input: {given!r}")
    print(f"{args.count} random inputs, seed {args.seed}: {failed} failed; games ended by {outcomes}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
