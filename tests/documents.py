#!/usr/bin/env python3
"""The documents quote the game as it is: every text that README.md, CONTRIBUTING.md, NEWS.md,
the guides in doc/ or the manual page quotes from the game must be one of the game's texts in
tools/texts.py, so that a changed message cannot leave a stale quote behind.

What counts as a quote, by format:
- Markdown: any text in double quotes outside code (commands, names and code go in backticks),
  and every line of a fenced block marked `text`, which shows a screen of the game.
- The manual page: every line set in italics with `.I`.

  documents.py [FILE...]    (default: all of those documents)
Each stale quote is named with its file and line; the exit status is 1 when there is one.
"""

import itertools
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(ROOT / "tools"))
import texts  # noqa: E402  (found through the path set just above)

DOCUMENTS = [ROOT / "README.md", ROOT / "CONTRIBUTING.md", ROOT / "NEWS.md", *sorted((ROOT / "doc").glob("*.md")),
             ROOT / "doc" / "tictactoe.6.in"]


def game_lines():
    """Every line the game writes, without the space around it: each line of each text, for
    either mark, and the board's lines in every state a cell can be in."""
    written = list(texts.TEXTS.values())
    written += [text(mark) for text in texts.MARKED.values() for mark in "XO"]
    lines = {line.strip() for text in written for line in text.split("\n")}
    for row in range(3):
        for cells in itertools.product(*[(str(3 * row + n), "X", "O", " ") for n in (1, 2, 3)]):
            lines.update(line.strip() for line in texts.board_lines("".join(cells) * 3))
    lines.discard("")
    return lines


def blank(match):
    """The matched text as spaces, its line ends kept, so that line numbers stay right."""
    return re.sub(r"[^\n]", " ", match.group(0))


def markdown_quotes(text):
    """(line, quote) for each quote in a Markdown document."""
    quotes = []
    for block in re.finditer(r"^```text\n(.*?)^```", text, re.M | re.S):
        first = text.count("\n", 0, block.start(1)) + 1
        quotes += [(first + i, line) for i, line in enumerate(block.group(1).splitlines()) if line.strip()]
    prose = re.sub(r"^```.*?^```", blank, text, flags=re.M | re.S)
    prose = re.sub(r"`[^`\n]*`", blank, prose)
    for quote in re.finditer(r'"([^"]+)"', prose):
        quotes.append((prose.count("\n", 0, quote.start()) + 1, " ".join(quote.group(1).split())))
    return quotes


def roff_quotes(text):
    """(line, quote) for each line set with .I in a manual page, its escapes undone."""
    quotes = []
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith(".I "):
            quote = line[3:].strip().strip('"')
            quotes.append((number, quote.replace("\\-", "-").replace("\\(aq", "'").replace("\\e", "\\")))
    return quotes


def stale_quotes(path, lines):
    text = path.read_text(encoding="utf-8")
    quotes = roff_quotes(text) if path.name.endswith((".6", ".6.in")) else markdown_quotes(text)
    return [(number, quote) for number, quote in quotes if quote.strip() not in lines]


def main(paths):
    lines = game_lines()
    stale = 0
    for path in paths:
        for number, quote in stale_quotes(path, lines):
            shown = path.relative_to(ROOT) if path.is_relative_to(ROOT) else path
            print(f'{shown}:{number}: "{quote}" is not one of the game\'s texts in tools/texts.py')
            stale += 1
    if stale:
        print("Quote the game as it is now, or describe the text instead of quoting it.")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main([Path(arg).resolve() for arg in sys.argv[1:]] or DOCUMENTS))
