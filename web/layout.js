"use strict";
// What the page needs before its terminal and game have loaded, so that nothing moves or is
// lost while they do: the terminal's size for the window, its place kept at that size from the
// first paint, the game's first screen laid out in it as the terminal will show it, the keypad
// marked busy, every key typed or tapped meanwhile, kept in order for the game and echoed after
// the first screen's prompt, and the downloads of the page's scripts and the game's module,
// tried again until they come.
/* global gameTexts, WordWrap, xtermModule, WasiHost, LineInput, Spoken, tictactoeModule */

// eslint-disable-next-line no-unused-vars
const Layout = (() => {
  // A served page can be installed, and compiles the game's module while it downloads; from the
  // disk neither could even be read.
  const served = location.protocol === "http:" || location.protocol === "https:";
  // What the page downloads after its HTML: each file asked for again, whenever it fails to
  // come (a reset connection, a body cut short, an error status alike), once the player presses
  // New game or Enter, once the browser is online again, and by itself after a wait that
  // doubles each time, from 2 s to a minute; the status says so meanwhile. No failure is kept:
  // each try asks afresh.
  const status = document.getElementById("status");
  const newGame = document.getElementById("new-game");
  const LOADING = status.textContent;
  const FAILED = "The game could not be downloaded. It will try again when the connection is back, or press New game.";
  const FIRST_WAIT = 2000;
  const LONGEST_WAIT = 60000;
  let wait = FIRST_WAIT;
  let timer = null;
  const failed = new Set(); // a try again for each download that failed
  function showDownloads() {
    status.textContent = failed.size === 0 ? LOADING : FAILED;
    newGame.hidden = failed.size === 0;
  }
  function tryAgain() {
    clearTimeout(timer);
    timer = null;
    const tries = [...failed];
    failed.clear();
    showDownloads();
    for (const attempt of tries) {
      attempt();
    }
  }
  // The first tries wait until the first screen has been painted, which on a slow phone they
  // would hold up (xterm.js, which index.html preloads, is on its way meanwhile): until the
  // browser reports its first paint, or where it reports none, the next frame; in a tab not
  // shown, which paints nothing, they go at once.
  const painted = new Promise((resolve) => {
    if (document.hidden) {
      resolve();
    } else if (PerformanceObserver.supportedEntryTypes.includes("paint")) {
      new PerformanceObserver((_, observer) => {
        observer.disconnect();
        resolve();
      }).observe({ type: "paint", buffered: true });
    } else {
      requestAnimationFrame(() => setTimeout(resolve));
    }
  });
  // Installable where served, from the first paint on, as the manifest is not needed before.
  if (served) {
    painted.then(() => {
      const manifest = document.createElement("link");
      manifest.rel = "manifest";
      manifest.href = "manifest.webmanifest";
      document.head.append(manifest);
    });
  }
  // Resolves to what get(again) resolves to, once a try of it does; it never rejects. Again is
  // whether an earlier try failed, which an engine may keep as the answer for the same request.
  const download = (get) =>
    new Promise((resolve) => {
      let again = false;
      const attempt = () =>
        get(again).then(
          (value) => {
            wait = FIRST_WAIT;
            resolve(value);
          },
          () => {
            again = true;
            failed.add(attempt);
            // One wait for all that fail together, as when the line is down.
            if (timer === null) {
              timer = setTimeout(tryAgain, wait);
              wait = Math.min(2 * wait, LONGEST_WAIT);
            }
            showDownloads();
          },
        );
      painted.then(attempt);
    });
  window.addEventListener("online", tryAgain);
  newGame.addEventListener("click", tryAgain);

  // A script of the page's, loaded once defined() holds after it has run: a script cut short
  // may run and define nothing. Asked for again, its address has a query, which the server and
  // the service worker ignore, and which WebKit does not answer with the first try's failure.
  const script = (src, defined) => (again) =>
    new Promise((resolve, reject) => {
      const element = document.createElement("script");
      const fail = () => {
        element.remove();
        reject(new Error(`${src} did not load`));
      };
      element.src = again ? `${src}?again=${Date.now()}` : src;
      element.onload = () => (defined() ? resolve() : fail());
      element.onerror = fail;
      document.head.append(element);
    });
  // The terminal's script, which index.html preloads first of all, and the page's others; each
  // may come in any order, as page.js runs once all have.
  const scripts = Promise.all(
    [
      script("xterm.js", () => typeof xtermModule === "function"),
      script("wasi.js", () => typeof WasiHost === "object"),
      script("line.js", () => typeof LineInput === "function"),
      script("spoken.js", () => typeof Spoken === "function"),
      script("page.js", () => true),
    ].map(download),
  ).then(() => new Promise((resolve) => setTimeout(resolve))); // the page starts in a task of its own
  // The game's module, compiled as it downloads where it is served as WebAssembly; from the
  // disk, which may fetch nothing, from the script that carries it in base64.
  const compiled = (response) => {
    if (!response.ok) {
      throw new Error(`tictactoe.wasm: ${response.status}`);
    }
    return response.headers.get("Content-Type") === "application/wasm"
      ? WebAssembly.compileStreaming(response)
      : response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
  };
  const module = download(
    served
      ? (again) => fetch("tictactoe.wasm", { cache: again ? "reload" : "default" }).then(compiled)
      : (again) =>
          script("tictactoe-module.js", () => typeof tictactoeModule === "string")(again).then(() =>
            WebAssembly.compile(Uint8Array.from(atob(tictactoeModule), (c) => c.charCodeAt(0))),
          ),
  );

  // The columns that a line of the game's takes, its tabs at every eighth column.
  const columns = (line) => line.split("").reduce((column, c) => (c === "\t" ? WordWrap.tabStop(column, Infinity) : column + 1), 0);
  const lastLine = (text) => text.split("\n").pop();
  // The terminal is never narrower than the board. The longest line, the prompt with an answer
  // of up to five characters and the cursor after it, is as wide as it ever is.
  const BOARD_COLUMNS = columns(gameTexts.board);
  const LONGEST_LINE = columns(lastLine(gameTexts.prompt)) + 6;
  // The first screen: the title and the prompt, broken between words where the terminal is
  // narrower, and its other rows. A window with room for fewer rows than the longest screen
  // scrolls the terminal as it grows.
  const TITLE_COLUMNS = columns(gameTexts.title);
  const { otherFirstRows: OTHER_FIRST_ROWS, mostRows: MOST_ROWS } = gameTexts;
  // The font in CSS pixels: on a large screen the largest up to 24 at which the longest line
  // fits on one row; else the largest up to 16 at which at least 36 columns fit; in either case
  // with the first screen in the window's height, and never under 12.
  const LARGEST_FONT = 24;
  const USUAL_FONT = 16;
  const SMALLEST_FONT = 12;
  const COLUMNS_AT_LEAST = 36;

  // The terminal's font, which xterm.js would choose too.
  const FONT = "courier-new, courier, monospace";
  // A cell of the terminal at a font size, as xterm.js measures it: a "W" on a canvas (or in a
  // line of text, where no canvas can), its height in whole device pixels.
  const canvas = typeof OffscreenCanvas === "undefined" ? null : new OffscreenCanvas(1, 1).getContext("2d");
  const measure = document.createElement("span");
  measure.style.cssText = `position: absolute; visibility: hidden; white-space: pre; font-family: ${FONT}`;
  measure.textContent = "W".repeat(32);
  function cell(fontSize) {
    let width;
    let height;
    if (canvas !== null) {
      canvas.font = `${fontSize}px ${FONT}`;
      const metrics = canvas.measureText("W");
      width = metrics.width;
      height = metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent;
    } else {
      measure.style.fontSize = `${fontSize}px`;
      document.body.append(measure);
      const box = measure.getBoundingClientRect();
      width = box.width / 32;
      height = box.height;
      measure.remove();
    }
    return { width, height: Math.ceil(height * devicePixelRatio) / devicePixelRatio };
  }

  const play = document.getElementById("play");
  const place = document.getElementById("terminal");
  const side = document.getElementById("side");
  const keypad = document.getElementById("keypad");

  // The largest font size from low to high whose size at(fontSize) passes, where every size
  // below one that passes passes too: the top, the bottom, then halving what lies between. Each
  // size measured costs a phone's browser a font of its own, so few are.
  function largest(low, high, at, passes) {
    const top = at(high);
    if (passes(top)) {
      return top;
    }
    let found = at(low);
    if (!passes(found)) {
      return null;
    }
    for (let [below, above] = [low, high]; above - below > 1; ) {
      const candidate = at(Math.floor((below + above) / 2));
      if (passes(candidate)) {
        [found, below] = [candidate, candidate.fontSize];
      } else {
        above = candidate.fontSize;
      }
    }
    return found;
  }

  // The terminal's size for the window: the font, as many columns as fit, and as many rows (of
  // rowHeight each) as the window has room for, never fewer than the first screen needs. The
  // keypad is beside the terminal where style.css gives the page two columns, else below it.
  function fitted() {
    const width = place.clientWidth;
    const beside = getComputedStyle(play).gridTemplateColumns.split(" ").length > 1;
    const below = beside ? 0 : side.getBoundingClientRect().height + 8;
    const edges = place.offsetHeight - place.clientHeight;
    const room = window.innerHeight - (place.getBoundingClientRect().top + window.scrollY) - edges - below - 8;
    const at = (fontSize) => {
      const { width: columnWidth, height } = cell(fontSize);
      const cols = Math.max(BOARD_COLUMNS, Math.min(LONGEST_LINE, Math.floor(width / columnWidth)));
      const firstScreen = OTHER_FIRST_ROWS + Math.ceil(TITLE_COLUMNS / cols) + Math.ceil(LONGEST_LINE / cols);
      return { fontSize, cols, rowHeight: height, firstScreen, fits: firstScreen * height <= room };
    };
    const oneRow = (candidate) => candidate.fits && candidate.cols === LONGEST_LINE;
    const enough = (candidate) => candidate.fits && candidate.cols >= COLUMNS_AT_LEAST;
    // A larger font has no more columns: where the longest line is broken at the usual size, as
    // on a phone, no larger size is measured.
    const size =
      (at(USUAL_FONT).cols === LONGEST_LINE ? largest(USUAL_FONT + 1, LARGEST_FONT, at, oneRow) : null) ??
      largest(SMALLEST_FONT + 1, USUAL_FONT, at, enough) ??
      at(SMALLEST_FONT);
    const { fontSize, cols, rowHeight, firstScreen } = size;
    const rows = Math.max(firstScreen, Math.min(MOST_ROWS, Math.floor(room / rowHeight)));
    return { fontSize, cols, rows, rowHeight, height: rows * rowHeight };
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
    const { cols, fontSize, rowHeight } = current;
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
    first.style.lineHeight = `${rowHeight}px`;
  }
  // Once the terminal shows the game, which drew the same screen.
  const firstShown = () => first.remove();

  // The terminal's size, with its place kept at the height that the terminal takes; a window
  // resized to the same fit (as a phone's may be at its first frame) lays nothing out anew.
  function reserve() {
    play.classList.remove("loading");
    const size = fitted();
    if (JSON.stringify(size) !== JSON.stringify(current)) {
      current = size;
      place.style.minHeight = `${current.height}px`;
      showFirst();
    }
    return current;
  }

  // What the keys that are not characters type, as a terminal gives them to a program.
  const SENT = { Enter: "\r", Backspace: "\x7f" };

  // Keys typed and keypad keys tapped before the game runs, as the terminal would give them.
  const early = [];
  reserve();
  play.style.visibility = "visible";
  window.addEventListener("resize", reserve);
  // Enter, which may answer the game, also tries again what failed to download.
  const keep = (key) => {
    early.push(key);
    showFirst();
    if (key === SENT.Enter) {
      tryAgain();
    }
  };
  const typed = (event) => {
    const key = SENT[event.key] ?? (event.key.length === 1 ? event.key : null);
    if (key !== null && !event.ctrlKey && !event.metaKey && !event.altKey) {
      event.preventDefault();
      keep(key);
    }
  };
  const tapped = (event) => {
    const key = event.target.closest("#keypad button");
    if (key !== null) {
      keep(SENT[key.dataset.key] ?? key.dataset.key);
    }
  };
  // Before the terminal's own handling of the keys, which would give them to no game yet.
  window.addEventListener("keydown", typed, true);
  keypad.addEventListener("click", tapped);

  // Once the page takes the keys itself: those kept, in the order they came.
  function handOver() {
    window.removeEventListener("online", tryAgain);
    newGame.removeEventListener("click", tryAgain);
    window.removeEventListener("keydown", typed, true);
    keypad.removeEventListener("click", tapped);
    window.removeEventListener("resize", reserve);
    return early.splice(0).join("");
  }

  document.documentElement.classList.add("scripted");
  return { fitted, reserve, handOver, firstShown, FONT, SENT, served, module, scripts };
})();
