"use strict";
// What the page needs before its terminal and game have loaded, so that nothing moves or is
// lost while they do: the terminal's size for the window, its place kept at that size from the
// first paint, the game's first screen laid out in it as the terminal will show it, the keypad
// marked busy, and every key typed or tapped meanwhile, kept in order for the game and echoed
// after the first screen's prompt.
/* global gameTexts, WordWrap */

// eslint-disable-next-line no-unused-vars
const Layout = (() => {
  // A served page can be installed, and compiles the game's module while it downloads; from the
  // disk neither could even be read.
  const served = location.protocol === "http:" || location.protocol === "https:";
  if (served) {
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.append(manifest);
  }
  // The module is fetched at once, beside the terminal's script, and compiled as it downloads:
  // the first screen is in the page already, and the game answers once both are in.
  let compiling = null;
  const module = () => (compiling ??= WebAssembly.compileStreaming(fetch("tictactoe.wasm")));
  if (served) {
    module().catch(() => {}); // a failure shows where the page asks for it
  }
  const preload = document.getElementById("terminal-script");
  // The terminal's script, which index.html asks for first of all; the page's scripts wait for
  // it, and start in a task of their own.
  const terminalLoaded = new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = preload.href;
    script.onload = () => setTimeout(resolve);
    script.onerror = () => reject(new Error("the terminal's script did not load"));
    document.head.append(script);
  });

  // The columns that a line of the game's takes, its tabs at every eighth column.
  const columns = (line) => line.split("").reduce((column, c) => (c === "\t" ? column - (column % 8) + 8 : column + 1), 0);
  const lastLine = (text) => text.split("\n").pop();
  // The terminal is never narrower than the board. The longest line, the prompt with an answer
  // of up to five characters and the cursor after it, is as wide as it ever is.
  const BOARD_COLUMNS = columns(gameTexts.board);
  const LONGEST_LINE = columns(lastLine(gameTexts.prompt)) + 6;
  // The first screen: an empty line, the title, an empty line, the board's eleven, an empty
  // line and the prompt; the title and the prompt are broken between words where the terminal
  // is narrower. The longest screen, a turn with four messages and the farewell, takes 32 rows;
  // a window with room for fewer scrolls the terminal as it grows.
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

  const play = document.getElementById("play");
  const place = document.getElementById("terminal");
  const side = document.getElementById("side");
  const keypad = document.getElementById("keypad");
  const landscape = window.matchMedia("(orientation: landscape)");

  // The terminal's size for the window: the font, as many columns as fit, and as many rows as
  // the window has room for, never fewer than the first screen needs.
  function fitted() {
    const width = place.clientWidth;
    const below = landscape.matches ? 0 : side.getBoundingClientRect().height + 8;
    const edges = place.offsetHeight - place.clientHeight;
    const room = window.innerHeight - (place.getBoundingClientRect().top + window.scrollY) - edges - below - 8;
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
    const rows = Math.max(firstScreen, Math.min(MOST_ROWS, Math.floor(room / rowHeight)));
    return { fontSize, cols, rows, height: rows * rowHeight };
  }

  // The first screen as index.html holds it, the game's own (first-screen.js), shown in the
  // terminal's place until the terminal has drawn it: laid out as the terminal lays it out, at
  // its font and size, with what was typed meanwhile echoed after the prompt.
  const first = document.getElementById("first-screen");
  const FIRST_SCREEN = first.textContent;
  first.style.fontFamily = FONT;
  let current = null; // the terminal's size, as reserve() last fitted it
  function showFirst() {
    if (!first.isConnected) {
      return;
    }
    // What the line editor will echo of the keys kept: each line as it stands after its
    // Backspaces, and a line end for each Enter.
    const lines = [""];
    for (const key of early) {
      if (key === SENT.Enter) {
        lines.push("");
      } else if (key === SENT.Backspace) {
        lines.push(lines.pop().slice(0, -1));
      } else if (key >= " ") {
        lines.push(lines.pop() + key);
      }
    }
    let laid = "";
    const { cols, fontSize } = current;
    const screen = new WordWrap({ write: (text) => (laid += text), cols });
    screen.show(FIRST_SCREEN);
    screen.show(lines.join("\r\n"), false);
    // Rows as the terminal shows them: tabs to their stops, a line longer than a row on the next.
    const rows = laid.split(/\r?\n/).flatMap((line) => {
      let shown = "";
      for (const character of line) {
        shown += character === "\t" ? " ".repeat(WordWrap.tabStop(shown.length, cols) - shown.length) : character;
      }
      return shown.match(new RegExp(`.{1,${cols}}`, "g")) ?? [""];
    });
    first.textContent = rows.join("\n");
    first.style.fontSize = `${fontSize}px`;
    first.style.lineHeight = `${drawnRow(fontSize)}px`;
  }
  // The height of a row as the terminal draws it: its font's height, as a canvas measures it
  // (or a line of text, where no canvas can), in whole device pixels.
  const canvas = typeof OffscreenCanvas === "undefined" ? null : new OffscreenCanvas(1, 1).getContext("2d");
  function drawnRow(fontSize) {
    let height;
    if (canvas !== null) {
      canvas.font = `${fontSize}px ${FONT}`;
      const metrics = canvas.measureText("W");
      height = metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent;
    } else {
      measure.style.fontSize = `${fontSize}px`;
      document.body.append(measure);
      height = measure.offsetHeight;
      measure.remove();
    }
    return Math.ceil(height * devicePixelRatio) / devicePixelRatio;
  }
  // Once the terminal shows the game, which drew the same screen.
  const firstShown = () => first.remove();

  // The terminal's size, with its place kept at the height that the terminal takes.
  function reserve() {
    play.classList.remove("loading");
    current = fitted();
    place.style.minHeight = `${current.height}px`;
    showFirst();
    return current;
  }

  // What the keys that are not characters type, as a terminal gives them to a program.
  const SENT = { Enter: "\r", Backspace: "\x7f" };

  // Keys typed and keypad keys tapped before the game runs, as the terminal would give them.
  const early = [];
  reserve();
  play.style.visibility = "visible";
  window.addEventListener("resize", reserve);
  const typed = (event) => {
    const key = SENT[event.key] ?? (event.key.length === 1 ? event.key : null);
    if (key !== null && !event.ctrlKey && !event.metaKey && !event.altKey) {
      event.preventDefault();
      early.push(key);
      showFirst();
    }
  };
  const tapped = (event) => {
    const key = event.target.closest("#keypad button");
    if (key !== null) {
      early.push(SENT[key.dataset.key] ?? key.dataset.key);
      showFirst();
    }
  };
  document.addEventListener("keydown", typed);
  keypad.addEventListener("click", tapped);

  // Once the page takes the keys itself: those kept, in the order they came.
  function handOver() {
    document.removeEventListener("keydown", typed);
    keypad.removeEventListener("click", tapped);
    window.removeEventListener("resize", reserve);
    return early.splice(0).join("");
  }

  return { fitted, reserve, handOver, firstShown, FONT, SENT, served, module, terminalLoaded };
})();
