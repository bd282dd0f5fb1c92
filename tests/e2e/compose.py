#!/usr/bin/env python3
"""The game's texts as the tests expect them, each written once, and what is composed of them:
the transcripts of the end-to-end cases in cases/, and the screens that the unit tests draw,
in ../screens.inc. Every other test takes the texts from here.

Each case is the exact input and, piece by piece, what the game must show for it; every board
is spelled out cell by cell. Nothing here plays the game. Run it after changing a text or a
case; `--check` fails when the files differ from what it would write. `--text NAME [MARK]`
prints one text as the game writes it, for the shell tests; `--page-texts` prints the script of
the texts that the web page measures and watches for, and of its screens' shape, which its build
writes.
"""

import json
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
CASES = HERE / "cases"
UNIT_SCREENS = HERE.parent / "screens.inc"

# What a terminal receives before each screen; a pipe or a file gets none of it.
CLEAR = "\x1b[H\x1b[2J\x1b[3J"
TITLE = "\t   TIC TAC TOE\t\t\t by Quelmorvath"
SPACER = "\t     |     |     "
DIVIDER = "\t-----|-----|-----"
RANGE = "\n Invalid choice.\n Enter a number between 1 and 9: "
TAKEN = "\n Place occupied.\n Enter another number between 1 and 9: "
DRAW = "\n     DRAW! It's the cat's game :P\n"
FAREWELL = "\n\t Thank you for playing!\n"


def prompt(mark):
    return f"\n Player {mark}: Enter a number to place your mark (0 to quit): "


def win(mark):
    return f"\n     CONGRATULATIONS! Player {mark} has won!\n"


# By name, for `--text`: the fixed texts, and those that name a mark.
TEXTS = {"title": TITLE, "range": RANGE, "taken": TAKEN, "draw": DRAW, "farewell": FAREWELL}
MARKED = {"prompt": prompt, "win": win}

HEAD = ["", TITLE, ""]
ROW_PREFIX = "\t  "
SEPARATOR = "  |  "


def board_lines(cells):
    """The board's eleven lines; cells lists the nine cells in reading order."""
    assert len(cells) == 9
    rows = [ROW_PREFIX + SEPARATOR.join(cells[i : i + 3]) for i in (0, 3, 6)]
    return [SPACER, rows[0], SPACER, DIVIDER, SPACER, rows[1], SPACER, DIVIDER, SPACER, rows[2], SPACER]


def screen_writes(cells, terminal):
    """The screen head and the board, as the game writes them out: the clearing sequence, then
    every line by itself."""
    return ([CLEAR] if terminal else []) + [line + "\n" for line in HEAD + board_lines(cells)]


def screen(cells, terminal):
    return "".join(screen_writes(cells, terminal))


def turn(cells, mark, *messages, terminal=False):
    """A turn's writes: its screen, the prompt, and each message that answers a wrong number."""
    return screen_writes(cells, terminal) + [prompt(mark), *messages]


FRESH = "123456789"


def page_texts():
    """What the page sizes its terminal by (the title, a board line, the prompt), the clearing that
    starts each screen, the farewell, at which it tells the player that the game waits for Enter,
    and the shape of the screens: the first screen's rows besides the title and the prompt, which
    the page breaks between words where it is narrow; the rows of the longest screen it makes room
    for, a turn answered wrongly four times, then the farewell and its Enter, each answer's line
    ended; and a row of the board's cells, which a screen reader hears in words."""

    def rows(text):
        return text.count("\n") + 1

    def literal(text):  # in a regular expression
        return re.sub(r"[\\^$.*+?()[\]{}|]", r"\\\g<0>", text)

    first = screen(FRESH, False) + prompt("X")
    longest = first + "\n" + (RANGE + "\n") * 4 + FAREWELL + "\n"
    cell_row = "^" + literal(ROW_PREFIX) + literal(SEPARATOR).join(["(.)"] * 3) + "$"
    return {"clear": CLEAR, "title": TITLE, "board": SPACER, "prompt": prompt("X"), "farewell": FAREWELL,
            "otherFirstRows": rows(first) - 2, "mostRows": rows(longest), "cellRow": cell_row}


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
    return "// Written by e2e/compose.py from the texts there; run it after changing them.\n" + "".join(entries)


def outputs():
    yield from transcripts()
    yield UNIT_SCREENS, unit_screens()


def main():
    args = sys.argv[1:]
    if args[:1] == ["--text"]:
        name, *mark = args[1:]
        sys.stdout.write(MARKED[name](*mark) if name in MARKED else TEXTS[name])
        return 0
    if args == ["--page-texts"]:
        print("// The game's texts that the page relies on, written by tests/e2e/compose.py.")
        print(f"const gameTexts = {json.dumps(page_texts())};")
        return 0
    check = args == ["--check"]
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
