"use strict";
// Lines broken between words. A terminal narrower than a line of the game's breaks it wherever
// the row ends, inside a word; this puts a line end before each word of the game's that would
// not fit on its row instead, and leaves out the space before it. Tabs keep their stops, and
// the board's lines, narrower than any row the page makes, are never broken. What is typed is
// echoed as a terminal echoes it. The screen since the game last cleared it is kept, so that a
// terminal of another width shows it again, broken for that width.

/* global gameTexts */

// eslint-disable-next-line no-unused-vars
class WordWrap {
  // write(text) draws on the terminal, which is cols columns wide.
  constructor({ write, cols }) {
    this.write = write;
    this.cols = cols;
    this.reset();
  }

  reset() {
    this.column = 0; // where the cursor stands, cols when the row is full
    this.space = ""; // white space not yet shown, until the next word says whether it fits
    this.screen = []; // what was shown since the screen was last cleared: [text, broken]
  }

  // Shows the game's text, broken between words where the row ends, or (broken false) an echo.
  show(text, broken = true) {
    const cleared = text.lastIndexOf(gameTexts.clear);
    if (cleared !== -1) {
      this.screen = [];
      this.show(text.slice(0, cleared), broken);
      text = text.slice(cleared);
    }
    this.screen.push([text, broken]);
    this.write(this.laidOut(text, broken));
  }

  // Shows the screen again, broken for a terminal cols wide.
  resize(cols) {
    if (cols === this.cols) {
      return;
    }
    const screen = this.screen;
    this.cols = cols;
    this.reset();
    this.write(gameTexts.clear);
    for (const [text, broken] of screen) {
      this.show(text, broken);
    }
  }

  laidOut(text, broken) {
    let out = "";
    for (const [token] of text.matchAll(WordWrap.TOKENS)) {
      if (token[0] === " " || token[0] === "\t") {
        this.space += token;
      } else if (WordWrap.WORD.test(token)) {
        const start = this.after(this.space);
        if (broken && this.column > 0 && start + token.length > this.cols) {
          out += "\r\n";
          this.column = 0;
        } else {
          out += this.space;
          this.column = start;
        }
        this.space = "";
        out += token;
        // A word longer than a row goes on over the next, as the terminal wraps it.
        this.column += token.length;
        if (this.column > this.cols) {
          this.column = ((this.column - 1) % this.cols) + 1;
        }
      } else {
        out += this.space;
        this.column = this.after(this.space);
        this.space = "";
        out += token;
        if (token === "\r" || token === "\n" || token === WordWrap.HOME) {
          this.column = 0;
        } else if (token === "\b") {
          this.column = Math.max(0, Math.min(this.column, this.cols - 1) - 1);
        }
      }
    }
    // White space at the end is shown at once, as the cursor stands after it: on the next row
    // where this one is full.
    out += this.space;
    this.column = this.after(this.space);
    if (this.column > this.cols) {
      this.column -= this.cols;
    }
    this.space = "";
    return out;
  }

  // The column after white space from the cursor: a space takes one, a tab goes to the next
  // stop, never past the last column.
  after(space) {
    let column = this.column;
    for (const character of space) {
      column = character === "\t" ? WordWrap.tabStop(column, this.cols) : column + 1;
    }
    return column;
  }

  // Where a tab takes the cursor from column on a row cols wide: the next stop of every eight,
  // never past the last column, as the terminal has it.
  static tabStop(column, cols) {
    return Math.max(column, Math.min(column - (column % 8) + 8, cols - 1));
  }
}

// The first part of the game's clearing of the window, the cursor sent home.
WordWrap.HOME = "\x1b[H";
// An escape sequence, a run of white space, a word, or any other single character.
WordWrap.TOKENS = /\x1b\[[0-9;?]*[@-~]|[ \t]+|[!-~]+|[\s\S]/g;
WordWrap.WORD = /^[!-~]/;
