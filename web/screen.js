"use strict";
// The game's screen, as the page's own text in #screen: what the game has written since it last
// cleared the window, its tabs stopping at every eighth column, any other escape sequence or
// control character shown as nothing; then the line being typed, as the game will read it, and
// the caret. The browser breaks the rows between words. Where the screen is taller than its
// room, it shows its end, and the board sticks at its top: what scrolls out first is the
// title, then the lines below the board, never a cell row.
/* global gameTexts */

// eslint-disable-next-line no-unused-vars
class Screen {
  // element: #screen, whose parts (Screen.PARTS) each hold a text, the caret (#keys) after the
  // last's.
  constructor(element) {
    this.element = element;
    this.parts = Screen.PARTS.map((id) => document.getElementById(id));
    for (const part of this.parts) {
      if (!(part.firstChild instanceof Text)) {
        part.prepend("");
      }
    }
    // What the game wrote since the window was cleared, escape sequences left out: at first the
    // first screen that the page holds, its parts joined as the screen's text joins them.
    this.written = this.parts.map((part) => part.firstChild.data).filter((text) => text !== "").join("\n");
    this.typed = ""; // the line being typed, as it shows
    this.drawn = true;
    // Its end in view, from the first screen that the page holds on, whatever changes its size.
    new ResizeObserver(() => this.scrolled()).observe(element);
  }

  scrolled() {
    this.element.scrollTop = this.element.scrollHeight;
  }

  // Takes what the game writes.
  write(text) {
    const cleared = text.lastIndexOf(gameTexts.clear);
    if (cleared !== -1) {
      this.written = "";
      text = text.slice(cleared + gameTexts.clear.length);
    }
    this.written += text.replace(Screen.UNSHOWN, "");
    this.draw();
  }

  // Shows the line being typed.
  type(line) {
    this.typed = line;
    this.draw();
  }

  // What the game writes in one turn is drawn once, at the end of the turn.
  draw() {
    if (this.drawn) {
      this.drawn = false;
      queueMicrotask(() => {
        this.drawn = true;
        Screen.laidOut(this.written, this.typed).forEach((text, i) => {
          if (this.parts[i].firstChild.data !== text) {
            this.parts[i].firstChild.data = text;
          }
        });
        this.scrolled();
      });
    }
  }

  // The text of each part of the screen: the title's lines, the board's, and the rest with the
  // line typed, their tabs expanded. The first two are blocks, the line end after each being the
  // block's end, so that the screen's text (innerText) is what the game wrote.
  // The board's part starts with the empty line above it, which scrolls out with the title.
  static laidOut(written, typed = "") {
    const lines = `${written}${typed}`.split("\n").map(Screen.expanded);
    let board = 0;
    let rest = 0;
    if (lines.length > 2 && lines[1] === Screen.expanded(gameTexts.title)) {
      board = 2;
      for (rest = 3; rest < lines.length && lines[rest].startsWith(Screen.BOARD_INDENT); rest++);
    }
    return [lines.slice(0, board), lines.slice(board, rest), lines.slice(rest)].map((part) => part.join("\n"));
  }

  // A line with its tabs as spaces, to the next stop.
  static expanded(line) {
    let shown = "";
    for (const character of line) {
      shown += character === "\t" ? " ".repeat(gameTexts.tabStop - (shown.length % gameTexts.tabStop)) : character;
    }
    return shown;
  }
}

Screen.PARTS = ["screen-head", "screen-board", "screen-rest"];
// Escape sequences (CSI, OSC and the two-character ones) and control characters other than
// the tab and the line end, which the screen shows as nothing.
Screen.UNSHOWN = /\x1b(\[[0-?]*[ -/]*[@-~]|\][^\x07\x1b]*(\x07|\x1b\\)?|[ -/]*[0-~])?|[\x00-\x08\x0b-\x1f\x7f]/g;
// How the board's lines begin, the title's and the messages' never.
Screen.BOARD_INDENT = " ".repeat(8);
