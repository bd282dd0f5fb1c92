"use strict";
// A terminal's line editing, as a program reading a terminal has it: typed characters show,
// Backspace erases the last one, Enter hands the line over with its line end, Ctrl-D hands over
// what is typed so far, or on an empty line is the end of input, and Ctrl-C interrupts. A read
// gets at most one line; what it leaves stays for the next. Input typed before the program
// reads waits for it, as on a terminal, so that text pasted at once answers prompt after prompt.

// eslint-disable-next-line no-unused-vars
class LineInput {
  // show(line) shows the line being typed, as it stands; end(line) shows it for good, as the
  // line ends (with its line end, or ^C).
  constructor({ show, end }) {
    this.show = show;
    this.end = end;
    this.line = []; // the line being edited: each character with how it shows
    this.ready = []; // lines handed over, as bytes; an empty one is an end of input
    this.waiter = null;
  }

  // Takes what the keyboard or a paste types.
  type(data) {
    if (data.startsWith("\x1b")) {
      return; // a cursor or function key: nothing this line editing does
    }
    for (const character of data) {
      this.key(character);
    }
    this.show(this.shown()); // once for all that was typed, however long a paste
  }

  key(character) {
    if (character === "\r" || character === "\n") {
      this.handOver(this.text() + "\n", "\n");
    } else if (character === "\x7f" || character === "\b") {
      this.line.pop();
    } else if (character === "\x04") {
      this.handOver(this.text(), "");
    } else if (character === "\x03") {
      this.end(`${this.shown()}^C`);
      this.line = [];
      this.wake("interrupt");
    } else if (character < " " && character !== "\t") {
      // Other control characters are part of the line, shown as ^K and the like.
      this.line.push({ character, shown: `^${String.fromCharCode(character.charCodeAt(0) + 64)}` });
    } else {
      this.line.push({ character, shown: character });
    }
  }

  shown() {
    return this.line.map((typed) => typed.shown).join("");
  }

  text() {
    return this.line.map((typed) => typed.character).join("");
  }

  // The line ends, shown with ending after it, and goes to the program.
  handOver(text, ending) {
    this.end(this.shown() + ending);
    this.line = [];
    this.ready.push(new TextEncoder().encode(text));
    this.wake("input");
  }

  wake(why) {
    if (this.waiter !== null) {
      const waiter = this.waiter;
      this.waiter = null;
      waiter(why);
    }
  }

  // At most max bytes of the first line handed over (empty at an end of input), or null.
  read(max) {
    if (this.ready.length === 0) {
      return null;
    }
    const first = this.ready[0];
    if (first.length <= max) {
      this.ready.shift();
      return first;
    }
    this.ready[0] = first.subarray(max);
    return first.subarray(0, max);
  }

  // Resolves to "input" once a line is handed over, or to "interrupt" on Ctrl-C.
  wait() {
    return new Promise((resolve) => {
      this.waiter = resolve;
    });
  }
}
