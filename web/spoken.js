"use strict";
// What a screen reader hears of the game: not the terminal's rows, which are drawn for the eye
// (the title, pipes and dashes of every screen), but each screen once, in the page's own words:
// which cells each mark holds and which are free, then the game's prompt or message as it
// writes it. A message or a closing line that comes without a new screen is heard by itself.
/* global gameTexts */

// eslint-disable-next-line no-unused-vars
class Spoken {
  // region: the live region that a screen reader reads out as its text changes.
  constructor(region) {
    this.region = region;
    this.written = ""; // what the game has written since it was last heard
  }

  // Takes what the game writes. The game writes a screen line by line, and all of it before it
  // waits for an answer: it is heard once the page has its turn again.
  hear(text) {
    if (this.written === "") {
      setTimeout(() => this.say());
    }
    this.written += text;
  }

  say() {
    const written = this.written;
    this.written = "";
    const cleared = written.lastIndexOf(gameTexts.clear);
    const screen = written.slice(cleared + gameTexts.clear.length);
    const rows = [...screen.matchAll(Spoken.CELL_ROW)];
    let words = Spoken.words(written);
    if (cleared !== -1 && rows.length === 3) {
      // After the board's last row, its last spacer, then what the game says on this screen.
      const after = screen.slice(rows[2].index + rows[2][0].length).replace(/^\n[\t |]*\n/, "");
      words = `${Spoken.board(rows.flatMap((row) => row.slice(1, 4)))} ${Spoken.words(after)}`;
    }
    if (words !== "") {
      this.region.textContent = words;
    }
  }

  // The board in words, from the cells in reading order. A free cell shows its number, or at a
  // win, where the game blanks the free cells, nothing.
  static board(cells) {
    const list = (numbers) => (numbers.length === 0 ? "none" : numbers.join(", "));
    const holding = (mark) => list(cells.flatMap((cell, i) => (cell === mark ? [i + 1] : [])));
    const free = list(cells.flatMap((cell, i) => (/[1-9 ]/.test(cell) ? [i + 1] : [])));
    return `X holds ${holding("X")}. O holds ${holding("O")}. Free: ${free}.`;
  }

  // The game's text as a sentence: its lines joined, their tabs and runs of spaces as one.
  static words(text) {
    return text
      .split("\n")
      .map((line) => line.replace(/[\t ]+/g, " ").trim())
      .filter((line) => line !== "")
      .join(" ");
  }
}

// A row of the board's cells, as the game draws it.
Spoken.CELL_ROW = new RegExp(gameTexts.cellRow, "gm");
