#!/usr/bin/env python3
"""Every text the game writes, each written once as the game writes it, and the shape of its
screens: the one home that the page's build, the tests and the documents' check read them from.

    texts.py --text NAME [MARK]   one text, as the game writes it (for the shell and page tests)
    texts.py --page-texts         the script of the texts that the page watches for, which the
                                  page's build writes
    texts.py --page-style         the style sheet of the screen's shape, which the page's build
                                  writes
"""

import json
import re
import sys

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


# By name, for `--text`: the fixed texts, and those that name a mark; "clear" gives CLEAR too.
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


FRESH = "123456789"


# Where a terminal's tab stops are, and so the page's.
TAB_STOP = 8


def page_texts():
    """What the page relies on: the clearing that starts each screen, the title that begins each
    (above the board, which the page keeps in view), the farewell, at which it tells the player
    that the game waits for Enter, the tab stop, and a row of the board's cells, which a screen
    reader hears in words."""

    def literal(text):  # in a regular expression
        return re.sub(r"[\\^$.*+?()[\]{}|]", r"\\\g<0>", text)

    cell_row = "^" + literal(ROW_PREFIX) + literal(SEPARATOR).join(["(.)"] * 3) + "$"
    return {"clear": CLEAR, "title": TITLE, "farewell": FAREWELL, "tabStop": TAB_STOP, "cellRow": cell_row}


def page_style():
    """The screen's shape, which the page's style sheet fits its text to: the longest line, the
    prompt with an answer of up to five characters and the caret after it; and the rows that
    stay in view when the screen is taller than its room, the board and a message below it."""
    longest = len(prompt("X").split("\n")[-1]) + 6
    rows = len(board_lines(FRESH)) + RANGE.count("\n") + 1
    return f":root {{ --longest-line: {longest}; --rows-in-view: {rows}; }}"


def main():
    args = sys.argv[1:]
    if args[:1] == ["--text"] and len(args) in (2, 3):
        name, *mark = args[1:]
        sys.stdout.write(MARKED[name](*mark) if name in MARKED else {**TEXTS, "clear": CLEAR}[name])
        return 0
    if args == ["--page-texts"]:
        print("// The game's texts that the page relies on, written by tools/texts.py.")
        print(f"const gameTexts = {json.dumps(page_texts())};")
        return 0
    if args == ["--page-style"]:
        print("/* The game's screen's shape, written by tools/texts.py. */")
        print(page_style())
        return 0
    print("usage:\n" + __doc__.split("\n\n")[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
