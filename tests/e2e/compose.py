#!/usr/bin/env python3
"""The end-to-end cases, and what is composed of them and of the game's texts
(tools/texts.py): the transcripts of the cases in cases/, and the screens that the unit tests
draw, in ../screens.inc.

Each case is the exact input and, piece by piece, what the game must show for it; every board
is spelled out cell by cell. Nothing here plays the game. Run it after changing a text or a
case; `--check` fails when the files differ from what it would write.
"""

import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
CASES = HERE / "cases"
UNIT_SCREENS = HERE.parent / "screens.inc"
sys.path.insert(0, str(HERE.parent.parent / "tools"))
from texts import DRAW, FAREWELL, FRESH, HEAD, RANGE, TAKEN, board_lines, screen_writes, prompt, win  # noqa: E402


def turn(cells, mark, *messages, terminal=False):
    """A turn's writes: its screen, the prompt, and each message that answers a wrong number."""
    return screen_writes(cells, terminal) + [prompt(mark), *messages]


# name: (input, the expected output as a function of terminal or not: a list of the pieces the
# game writes out one by one, or of lists of them)
CASE_LIST = {
    "quit-at-once": ("0\n", lambda t: [turn(FRESH, "X", terminal=t), FAREWELL]),
    "quit-with-text-after": ("0 5 and more\n\n", lambda t: [turn(FRESH, "X", terminal=t), FAREWELL]),
    "white-space-skipped": (
        "\n\n \t\v\f\r\n 5\n\n\t0\n",
        lambda t: [turn(FRESH, "X", terminal=t), turn("1234X6789", "O", terminal=t), FAREWELL],
    ),
    "letter-at-prompt": ("x\n", lambda t: [turn(FRESH, "X", terminal=t), FAREWELL]),
    "letter-at-message": ("12\nq\n", lambda t: [turn(FRESH, "X", RANGE, terminal=t), FAREWELL]),
    "lone-sign-on-second-turn": (
        "5\n-\n",
        lambda t: [turn(FRESH, "X", terminal=t), turn("1234X6789", "O", terminal=t), FAREWELL],
    ),
    "out-of-range-then-move": (
        "10\n-3\n5\n0\n",
        lambda t: [turn(FRESH, "X", RANGE, RANGE, terminal=t), turn("1234X6789", "O", terminal=t), FAREWELL],
    ),
    "taken-twice-then-quit": (
        "5\n5\n5\n0\n",
        lambda t: [turn(FRESH, "X", terminal=t), turn("1234X6789", "O", TAKEN, TAKEN, terminal=t), FAREWELL],
    ),
    "taken-then-out-of-range-then-move": (
        "5\n5\n42\n1\n0\n",
        lambda t: [
            turn(FRESH, "X", terminal=t),
            turn("1234X6789", "O", TAKEN, RANGE, terminal=t),
            turn("O234X6789", "X", terminal=t),
            FAREWELL,
        ],
    ),
    "three-numbers-on-one-line": (
        "1 5 9\n0\n\n",
        lambda t: [
            turn(FRESH, "X", terminal=t),
            turn("X23456789", "O", terminal=t),
            turn("X234O6789", "X", terminal=t),
            turn("X234O678X", "O", terminal=t),
            FAREWELL,
        ],
    ),
    "win-on-top-row": (
        "1 5 2 9 3\n\n",
        lambda t: [
            turn(FRESH, "X", terminal=t),
            turn("X23456789", "O", terminal=t),
            turn("X234O6789", "X", terminal=t),
            turn("XX34O6789", "O", terminal=t),
            turn("XX34O678O", "X", terminal=t),
            screen_writes("XXX O   O", t),
            win("X"),
            FAREWELL,
        ],
    ),
    "win-for-o-on-diagonal": (
        "1\n3\n2\n5\n9\n7\n",
        lambda t: [
            turn(FRESH, "X", terminal=t),
            turn("X23456789", "O", terminal=t),
            turn("X2O456789", "X", terminal=t),
            turn("XXO456789", "O", terminal=t),
            turn("XXO4O6789", "X", terminal=t),
            turn("XXO4O678X", "O", terminal=t),
            screen_writes("XXO O O X", t),
            win("O"),
            FAREWELL,
        ],
    ),
    "win-with-the-ninth-cell": (
        "2 1 6 3 7 4 9 5 8\n",
        lambda t: [
            turn(FRESH, "X", terminal=t),
            turn("1X3456789", "O", terminal=t),
            turn("OX3456789", "X", terminal=t),
            turn("OX345X789", "O", terminal=t),
            turn("OXO45X789", "X", terminal=t),
            turn("OXO45XX89", "O", terminal=t),
            turn("OXOO5XX89", "X", terminal=t),
            turn("OXOO5XX8X", "O", terminal=t),
            turn("OXOOOXX8X", "X", terminal=t),
            screen_writes("OXOOOXXXX", t),
            win("X"),
            FAREWELL,
        ],
    ),
    "draw": (
        "1 2 3 5 4 6 8 7 9\n\n",
        lambda t: [
            turn(FRESH, "X", terminal=t),
            turn("X23456789", "O", terminal=t),
            turn("XO3456789", "X", terminal=t),
            turn("XOX456789", "O", terminal=t),
            turn("XOX4O6789", "X", terminal=t),
            turn("XOXXO6789", "O", terminal=t),
            turn("XOXXOO789", "X", terminal=t),
            turn("XOXXOO7X9", "O", terminal=t),
            turn("XOXXOOOX9", "X", terminal=t),
            screen_writes("XOXXOOOXX", t),
            DRAW,
            FAREWELL,
        ],
    ),
    "end-of-input-at-prompt": ("", lambda t: [turn(FRESH, "X", terminal=t), FAREWELL]),
    "end-of-input-at-range-message": ("10", lambda t: [turn(FRESH, "X", RANGE, terminal=t), FAREWELL]),
    "end-of-input-at-taken-message": (
        "5\n5",
        lambda t: [turn(FRESH, "X", terminal=t), turn("1234X6789", "O", TAKEN, terminal=t), FAREWELL],
    ),
    "beyond-32-bits": (
        "2147483647\n2147483648\n-2147483649\n99999999999999999999999 5\n0\n",
        lambda t: [
            turn(FRESH, "X", RANGE, RANGE, RANGE, RANGE, terminal=t),
            turn("1234X6789", "O", terminal=t),
            FAREWELL,
        ],
    ),
}


def writes(name, terminal=False):
    """The case's expected output, in the pieces that the game writes out one by one."""
    flat = []
    for piece in CASE_LIST[name][1](terminal):
        flat += [piece] if isinstance(piece, str) else piece
    return flat


def transcripts():
    """Each case's input, its transcript on a pipe, and on a terminal (a pseudo-terminal, or the
    page in a browser), where each screen starts by emptying the window."""
    for name, (given, _) in CASE_LIST.items():
        yield CASES / f"{name}.in", given
        yield CASES / f"{name}.out", "".join(writes(name))
        yield CASES / f"{name}.tty.out", "".join(writes(name, terminal=True))


# The screens the unit tests draw: (test name, what draws it, the board loaded first, the mark
# passed, the cells as the screen shows them).
SCREEN_LIST = [
    ("head", "head", FRESH, "", ""),
    ("fresh_board", "board", FRESH, "", FRESH),
    ("board_shows_each_cell_as_it_stands", "board", "X2O4X6O8X", "", "X2O4X6O8X"),
    ("win_blanks_the_cells_nobody_took", "win", "XXX4O678O", "X", "XXX O   O"),
    ("win_names_the_mark_given", "win", "OOOXX6X89", "O", "OOOXX X  "),
    ("draw_shows_the_full_board_and_the_draw_text", "draw", "XOXXOOOXX", "", "XOXXOOOXX"),
]


def unit_screen(draws, mark, shown):
    head = "".join(line + "\n" for line in HEAD)
    board = "".join(line + "\n" for line in board_lines(shown)) if shown else ""
    closing = {"win": win(mark), "draw": DRAW}.get(draws, "")
    return (head if draws != "board" else "") + board + closing


def cxx_string(text):
    """text as adjacent C++ string literals, one a line."""
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    return "\n".join(f'     "{line}\\n"' for line in escaped.split("\n")[:-1])


def unit_screens():
    entries = [
        f'    {{"{name}", "{draws}", "{cells}", \'{mark or " "}\',\n{cxx_string(unit_screen(draws, mark, shown))}}},\n'
        for name, draws, cells, mark, shown in SCREEN_LIST
    ]
    return "// Written by e2e/compose.py from the cases and tools/texts.py; run it after changing them.\n" + "".join(entries)


def outputs():
    yield from transcripts()
    yield UNIT_SCREENS, unit_screens()


def main():
    check = sys.argv[1:] == ["--check"]
    stale = []
    for path, text in outputs():
        data = text.encode("ascii")
        if path.exists() and path.read_bytes() == data:
            continue
        if check:
            stale.append(path)
        else:
            # Only what changed is written, so that a build sees no other file as new.
            path.parent.mkdir(exist_ok=True)
            path.write_bytes(data)
    if check:
        known = {path for path, _ in outputs()}
        stale += sorted(p for p in CASES.iterdir() if p not in known)
        for path in stale:
            print(f"{path.relative_to(HERE.parent)} is not what compose.py writes", file=sys.stderr)
        return 1 if stale else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
