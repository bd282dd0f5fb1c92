"use strict";
// The page: the game in a terminal, a keypad for touch screens, and a new game once one ends.
/* global Terminal, WasiHost, LineInput, WordWrap, tictactoeModule, gameTexts */

(() => {
  // The columns that a line of the game's takes, its tabs at every eighth column.
  const columns = (line) => line.split("").reduce((column, c) => (c === "\t" ? column - (column % 8) + 8 : column + 1), 0);
  const lastLine = (text) => text.split("\n").pop();
  // The terminal is never narrower than the board. The longest line, the prompt with an answer
  // of up to five characters and the cursor after it, is as wide as it ever is.
  const BOARD_COLUMNS = columns(gameTexts.board);
  const LONGEST_LINE = columns(lastLine(gameTexts.prompt)) + 6;
  // The first screen: an empty line, the title, an empty line, the board's eleven, an empty
  // line and the prompt; the title and the prompt wrap where the terminal is narrower.
  // The longest screen, a turn with four messages and the farewell, takes 32 rows; a window
  // with room for fewer scrolls the terminal as it grows.
  const TITLE_COLUMNS = columns(gameTexts.title);
  const OTHER_FIRST_ROWS = 14;
  const MOST_ROWS = 32;
  // The font in CSS pixels: on a large screen the largest up to 24 at which the longest line
  // fits on one row; else the largest up to 16 at which at least 36 columns fit; in either case
  // with the first screen in the window's height, and never under 12.
  const LARGEST_FONT = 24;
  const USUAL_FONT = 16;
  const SMALLEST_FONT = 12;
  const COLUMNS_AT_LEAST = 36;

  // The game's farewell, after which it waits for Enter before it ends.
  const FAREWELL = gameTexts.farewell.trim();

  const place = document.getElementById("terminal");
  const status = document.getElementById("status");
  const newGame = document.getElementById("new-game");
  const decoder = new TextDecoder();
  // The terminal's colours, as style.css gives them for the scheme in use.
  const light = window.matchMedia("(prefers-color-scheme: light)");
  const theme = () => {
    const colour = (name) => getComputedStyle(document.documentElement).getPropertyValue(name).trim();
    return {
      background: colour("--terminal"),
      foreground: colour("--terminal-text"),
      cursor: colour("--terminal-text"),
      selectionBackground: colour("--selection"),
    };
  };

  // The terminal's font, which xterm.js would choose too.
  const FONT = "courier-new, courier, monospace";
  // One character of it, measured once at 100 pixels; other sizes are in proportion.
  const measure = document.createElement("span");
  measure.style.cssText = `position: absolute; visibility: hidden; white-space: pre; font: 100px ${FONT}`;
  measure.textContent = "W".repeat(32);
  document.body.append(measure);
  const character = measure.getBoundingClientRect();
  measure.remove();
  const cell = (size) => ({ width: (character.width / 32) * (size / 100), height: Math.ceil((character.height * size) / 100) });

  // The terminal's size for the window: the font, as many columns as fit, and as many rows as
  // the window has room for, never fewer than the first screen needs.
  const side = document.getElementById("side");
  const landscape = window.matchMedia("(orientation: landscape)");
  function fitted() {
    const width = place.clientWidth;
    const below = landscape.matches ? 0 : side.getBoundingClientRect().height + 8;
    const room = window.innerHeight - (place.getBoundingClientRect().top + window.scrollY) - below - 8;
    const at = (fontSize) => {
      const { width: columnWidth, height } = cell(fontSize);
      const cols = Math.max(BOARD_COLUMNS, Math.min(LONGEST_LINE, Math.floor(width / columnWidth)));
      const firstScreen = OTHER_FIRST_ROWS + Math.ceil(TITLE_COLUMNS / cols) + Math.ceil(LONGEST_LINE / cols);
      return { fontSize, cols, rowHeight: height, firstScreen, fits: firstScreen * height <= room };
    };
    let size = null;
    for (let fontSize = LARGEST_FONT; fontSize > USUAL_FONT && size === null; fontSize--) {
      const candidate = at(fontSize);
      size = candidate.fits && candidate.cols === LONGEST_LINE ? candidate : null;
    }
    for (let fontSize = USUAL_FONT; size === null; fontSize--) {
      const candidate = at(fontSize);
      size = fontSize === SMALLEST_FONT || (candidate.fits && candidate.cols >= COLUMNS_AT_LEAST) ? candidate : null;
    }
    const { fontSize, cols, rowHeight, firstScreen } = size;
    return { fontSize, cols, rows: Math.max(firstScreen, Math.min(MOST_ROWS, Math.floor(room / rowHeight))) };
  }

  // Made at its fitted size, so that it draws once. In screen-reader mode the terminal keeps its
  // rows in the accessibility tree and announces each new line the game writes.
  const terminal = new Terminal({
    ...fitted(),
    fontFamily: FONT,
    convertEol: true,
    screenReaderMode: true,
    theme: theme(),
  });
  terminal.open(place);
  const screen = new WordWrap({ write: (text) => terminal.write(text), cols: terminal.cols });
  // Typing goes through this hidden field; a phone must not raise its keyboard over the keypad.
  place.querySelector(".xterm-helper-textarea").setAttribute("inputmode", "none");

  // Fitted again whenever the window or the terminal's room changes: a rotation, a zoom, a page
  // laid out anew once a phone has applied its viewport.
  function fit() {
    const { fontSize, cols, rows } = fitted();
    terminal.options.fontSize = fontSize;
    terminal.resize(cols, rows);
    screen.resize(cols);
  }
  window.addEventListener("resize", fit);
  new ResizeObserver(fit).observe(document.getElementById("play"));
  light.addEventListener("change", () => {
    terminal.options.theme = theme();
  });

  // Keys that the browser, not the game, should have: Tab and Shift+Tab move between the
  // terminal and the page's controls; Ctrl+V, Shift+Insert and Cmd+V paste; Ctrl+C and Cmd+C
  // copy a selection (Ctrl+C with nothing selected still interrupts the game).
  terminal.attachCustomKeyEventHandler((event) => {
    const command = event.ctrlKey || event.metaKey;
    const key = event.key.toLowerCase();
    if (event.key === "Tab" && !command && !event.altKey) {
      return false;
    }
    if ((command && key === "v") || (event.shiftKey && event.key === "Insert")) {
      return false;
    }
    if (command && key === "c" && (event.metaKey || terminal.hasSelection())) {
      return false;
    }
    return true;
  });

  // A click anywhere that is not a control gives the typing back to the game.
  document.addEventListener("click", (event) => {
    if (!event.target.closest("button, a, input, textarea, select") && !terminal.hasSelection()) {
      terminal.focus();
    }
  });

  // The module travels inside a script, as a page opened from disk may fetch nothing.
  const module = WebAssembly.compile(Uint8Array.from(atob(tictactoeModule), (c) => c.charCodeAt(0)));
  let input = null; // the line editing of the game that runs, or null between games
  let again = false; // the game that runs is to be followed by another as soon as it ends

  // Starts a game; while one runs (waiting at its farewell, say), ends it first, and the next
  // starts as soon as it has ended.
  async function start() {
    if (input !== null) {
      again = true;
      input.wake("interrupt");
      return;
    }
    again = false;
    newGame.hidden = true;
    status.textContent = "";
    terminal.reset();
    screen.reset();
    terminal.focus();
    const game = new LineInput({ echo: (text) => screen.show(text, false) });
    input = game;
    let ending;
    try {
      const exit = await WasiHost.run(await module, {
        env: { TERM: "xterm-256color" },
        input: game,
        output: (fd, bytes) => {
          const text = decoder.decode(bytes);
          screen.show(text);
          if (text.includes(FAREWELL)) {
            status.textContent = "The game is over. Press Enter or New game to play another.";
            newGame.hidden = false;
          }
        },
      });
      ending = exit === 130 ? "The game was interrupted." : "The game has ended.";
    } catch (error) {
      console.error(error);
      ending = "The game stopped on an error.";
    }
    input = null;
    if (again) {
      start();
      return;
    }
    status.textContent = `${ending} Press Enter or New game to play again.`;
    newGame.hidden = false;
  }

  // What is typed goes to the game that runs; Enter at its farewell, or between games, starts
  // the next one.
  function type(data) {
    if (input !== null) {
      again ||= data === "\r" && !newGame.hidden;
      input.type(data);
    } else if (data === "\r") {
      start();
    }
  }

  // Typed while a button has the focus, a digit, Backspace or Enter still goes to the game;
  // Space, or a click or a tap, presses the button.
  const sent = { Enter: "\r", Backspace: "\x7f" };
  document.addEventListener("keydown", (event) => {
    const typed = sent[event.key] ?? (/^[0-9]$/.test(event.key) ? event.key : null);
    if (typed !== null && event.target.closest("#keypad button, #new-game") && !event.ctrlKey && !event.metaKey && !event.altKey) {
      event.preventDefault();
      type(typed);
    }
  });

  terminal.onData(type);
  newGame.addEventListener("click", start);
  for (const key of document.querySelectorAll("#keypad button")) {
    // The keypad types without taking the focus, so no on-screen keyboard opens.
    key.addEventListener("mousedown", (event) => event.preventDefault());
    const typed = sent[key.dataset.key] ?? key.dataset.key;
    key.addEventListener("click", () => type(typed));
  }

  start();
})();
