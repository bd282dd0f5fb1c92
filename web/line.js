"use strict";
// A terminal's line editing, as a program reading a terminal has it: typed characters echo,
// Backspace erases the last one, Enter hands the line over with its line end, Ctrl-D hands over
// what is typed so far, or on an empty line is the end of input, and Ctrl-C interrupts. A read
// gets at most one line; what it leaves stays for the next. Input typed before the program
// reads waits for it, as on a terminal, so that text pasted at once answers prompt after prompt.

// eslint-disable-next-line no-unused-vars
class LineInput {
  // echo(text) shows what the terminal echoes.
  constructor({ echo }) {
    this.echo = echo;
    this.line = []; // the line being edited: each character with its echo
    this.ready = []; // lines handed over, as bytes; an empty one is an end of input
    this.waiter = null;
    this.written = false; // the program has written since the line was last shown whole
  }

  // Takes what the keyboard or a paste types.
  type(data) {
    if (data.startsWith("\x1b")) {
      return; // a cursor or function key: nothing this line editing does
    }
    for (const character of data) {
      this.key(character);
    }
  }

  key(character) {
    if (character === "\r" || character === "\n") {
      this.echo("\r\n");
      this.handOver(this.text() + "\n");
    } else if (character === "\x7f" || character === "\b") {
      const erased = this.line.pop();
      if (erased !== undefined) {
        this.echo("\b \b".repeat(erased.shown.length));
      }
    } else if (character === "\x04") {
      this.handOver(this.text());
    } else if (character === "\x03") {
      this.echo("^C");
      this.line = [];
      this.wake("interrupt");
    } else if (character < " " && character !== "\t") {
      // Other control characters are part of the line, shown as ^K and the like.
      this.add(character, `^${String.fromCharCode(character.charCodeAt(0) + 64)}`);
    } else {
      this.add(character, character);
    }
  }

  add(character, shown) {
    this.line.push({ character, shown });
    this.echo(shown);
  }

  // The program has written (a clear, a message, a prompt): the line typed so far, which it has
  // not read, is shown again after that once it waits for input, as a line editor shows its line
  // again, so that what is on screen is what the program will read.
  wrote() {
    this.written = true;
  }

  text() {
    return this.line.map((typed) => typed.character).join("");
  }

  handOver(text) {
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
    if (this.written) {
      this.written = false;
      this.echo(this.line.map((typed) => typed.shown).join(""));
    }
    return new Promise((resolve) => {
      this.waiter = resolve;
    });
  }
}
