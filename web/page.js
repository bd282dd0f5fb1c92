"use strict";
// The page: the game on its screen, a keypad for touch screens, and a new game once one ends.
// Keys typed or tapped while the game's module downloads go to the first game's line at once;
// the download is tried again until it comes.
/* global WasiHost, LineInput, Screen, Spoken, gameTexts, pageTexts, tictactoeModule, keep */

(() => {
  // A served page can be installed, and compiles the game's module while it downloads; from the
  // disk neither could even be read.
  const served = location.protocol === "http:" || location.protocol === "https:";
  const status = document.getElementById("status");
  const newGame = document.getElementById("new-game");
  const keypad = document.getElementById("keypad");
  const keys = document.getElementById("keys");
  const screenElement = document.getElementById("screen");
  const screen = new Screen(screenElement);
  const spoken = new Spoken(document.getElementById("spoken"));
  const decoder = new TextDecoder();
  // The game's farewell, after which it waits for Enter before it ends.
  const FAREWELL = gameTexts.farewell.trim();
  // What the keys that are not characters type, as a terminal gives them to a program.
  const SENT = { Enter: "\r", Backspace: "\x7f" };

  // The game's module, asked for again whenever it fails to come (a reset connection, a body
  // cut short, an error status alike): once the player presses New game or Enter, by itself
  // after a wait that doubles each time, from 2 s to a minute, and, in flight or failed, once
  // the browser is online again, as a download begun before may never end. The status says so
  // meanwhile. Served, it is compiled as it downloads; from the disk, which may fetch nothing,
  // it comes in a script, in base64.
  const FIRST_WAIT = 2000;
  const LONGEST_WAIT = 60000;
  let wait = FIRST_WAIT;
  let timer = null;
  let failed = false;
  let arrived = false;
  let tries = 0;
  let stopped = new AbortController(); // the try in flight
  const compiled = (response) => {
    if (!response.ok) {
      throw new Error(`${response.url}: ${response.status}`);
    }
    return response.headers.get("Content-Type") === "application/wasm"
      ? WebAssembly.compileStreaming(response)
      : response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
  };
  // A script asked for again has a query, which the server ignores, and which WebKit does not
  // answer with the first try's failure.
  const fromScript = (again) =>
    new Promise((resolve, reject) => {
      const element = document.createElement("script");
      element.src = again ? `tictactoe-module.js?again=${Date.now()}` : "tictactoe-module.js";
      element.onload = () => (typeof tictactoeModule === "string" ? resolve() : reject(new Error("tictactoe-module.js was cut short")));
      element.onerror = () => reject(new Error("tictactoe-module.js did not load"));
      document.head.append(element);
    }).then(() => WebAssembly.compile(Uint8Array.from(atob(tictactoeModule), (c) => c.charCodeAt(0))));
  let arrive;
  const module = new Promise((resolve) => (arrive = resolve));
  function download() {
    const again = tries++ > 0;
    const attempt = tries;
    stopped.abort();
    stopped = new AbortController();
    const got = served
      ? fetch(screenElement.dataset.module, { cache: again ? "reload" : "default", signal: stopped.signal }).then(compiled)
      : fromScript(again);
    got.then(
      (compiledModule) => {
        arrived = true;
        arrive(compiledModule);
      },
      () => {
        if (attempt !== tries) {
          return; // a try that a later one took the place of
        }
        failed = true;
        status.textContent = pageTexts.failed;
        newGame.hidden = false;
        timer = setTimeout(tryAgain, wait);
        wait = Math.min(2 * wait, LONGEST_WAIT);
      },
    );
  }
  // Again, where it failed, or (inFlight) where it has not come.
  function tryAgain(inFlight = false) {
    if (arrived || !(failed || inFlight)) {
      return;
    }
    clearTimeout(timer);
    failed = false;
    status.textContent = pageTexts.loading;
    newGame.hidden = true;
    download();
  }
  window.addEventListener("online", () => tryAgain(true));
  status.textContent = pageTexts.loading;
  download();

  // Installable, and kept for playing offline, where served, once the game has started: neither
  // the manifest nor the worker, which takes the page's files, is needed before.
  const keepForOffline = () => {
    if (!served) {
      return;
    }
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.append(manifest);
    if ("serviceWorker" in navigator) {
      navigator.serviceWorker.register("sw.js").catch(() => {}); // without one, the page plays as before
    }
  };

  const lineInput = () =>
    new LineInput({
      show: (line) => screen.type(line),
      end: (line) => {
        screen.type("");
        screen.write(line);
      },
    });
  let input = lineInput(); // the line of the game that runs, or of the first while its module comes
  let running = false;
  let atFarewell = false; // the game that runs has written its farewell, and waits for Enter
  let again = false; // the game that runs is to be followed by another as soon as it ends

  // Starts a game; while one runs (waiting at its farewell, say), ends it first, and the next
  // starts as soon as it has ended.
  async function start() {
    if (running) {
      again = true;
      input.wake("interrupt");
      return;
    }
    running = true;
    atFarewell = false;
    again = false;
    newGame.hidden = true;
    if (!keypad.hasAttribute("aria-busy")) {
      status.textContent = ""; // while the page loads, it says so until the game writes
    }
    input ??= lineInput();
    const game = input;
    let ending;
    try {
      const exit = await WasiHost.run(await module, {
        input: game,
        output: (fd, bytes) => {
          const text = decoder.decode(bytes);
          screen.write(text);
          spoken.hear(text);
          if (keypad.hasAttribute("aria-busy")) {
            keypad.removeAttribute("aria-busy");
            status.textContent = "";
            keepForOffline();
          }
          if (text.includes(FAREWELL)) {
            atFarewell = true;
            // After the game's own words (spoken.js), which a screen reader then hears first,
            // where the game still waits at its farewell.
            setTimeout(() => {
              if (input === game) {
                status.textContent = pageTexts.over;
                newGame.hidden = false;
              }
            });
          }
        },
      });
      ending = exit === 130 ? pageTexts.interrupted : pageTexts.ended;
    } catch (error) {
      console.error(error);
      ending = pageTexts.error;
    }
    running = false;
    input = null;
    if (again) {
      start();
      return;
    }
    status.textContent = ending;
    newGame.hidden = false;
  }

  // What is typed goes to the game's line; Enter at its farewell, or between games, starts the
  // next one, and while the module has not come, tries it again.
  function type(data) {
    if (input !== null) {
      again ||= atFarewell && data === "\r";
      input.type(data);
    } else if (data === "\r") {
      start();
    }
    if (data === "\r") {
      tryAgain();
    }
  }

  // The keys, as a terminal gives them to a program: Ctrl with a letter its control character,
  // Ctrl+C with text selected copying it instead; Tab, cursor and function keys, and the
  // browser's own shortcuts left to the browser.
  const typedBy = (event) => {
    if (event.altKey || event.metaKey) {
      return null;
    }
    if (event.ctrlKey) {
      const key = event.key.toLowerCase();
      const copying = key === "c" && !document.getSelection().isCollapsed;
      return /^[a-z]$/.test(key) && key !== "v" && !copying ? String.fromCharCode(key.charCodeAt(0) - 96) : null;
    }
    return SENT[event.key] ?? (event.key.length === 1 ? event.key : null);
  };
  // Controls whose keys are their own, the screen's field aside.
  const OTHER_CONTROLS = "button, a, input, select, textarea:not(#keys)";
  // Typed where the typing goes (the screen, or nothing at all, as after a selection with the
  // mouse), or on a keypad key or New game: a digit, Backspace or Enter. Space, or a click or a
  // tap, presses the button.
  function keyDown(event) {
    const typed = typedBy(event);
    const onButton = event.target.closest("#keypad button, #new-game") !== null;
    const elsewhere = !onButton && event.target.closest(OTHER_CONTROLS) !== null;
    if (typed === null || elsewhere || (onButton && !/^[0-9\r\x7f]$/.test(typed))) {
      return;
    }
    event.preventDefault();
    type(typed);
  }
  document.addEventListener("keydown", keyDown);
  // What an input method or a keyboard without key events types, and a paste.
  keys.addEventListener("input", () => {
    type(keys.value);
    keys.value = "";
  });
  document.addEventListener("paste", (event) => {
    if (!event.target.closest(OTHER_CONTROLS)) {
      event.preventDefault();
      type(event.clipboardData.getData("text/plain").replace(/\r\n?/g, "\n"));
    }
  });
  // A click anywhere that is not a control, and selects nothing, gives the typing back to the
  // game.
  document.addEventListener("click", (event) => {
    if (!event.target.closest("button, a, input, textarea, select") && document.getSelection().isCollapsed) {
      keys.focus({ preventScroll: true });
    }
  });
  newGame.addEventListener("click", () => (arrived ? start() : tryAgain()));
  // A keypad key tapped or clicked types its key.
  const tapped = (event) => {
    const key = event.target.closest("#keypad button")?.dataset.key;
    if (key !== undefined) {
      type(SENT[key] ?? key);
    }
  };
  keypad.addEventListener("click", tapped);
  // The keypad types without taking the focus, so no on-screen keyboard opens.
  keypad.addEventListener("mousedown", (event) => event.preventDefault());

  keys.focus({ preventScroll: true });
  document.documentElement.classList.add("scripted");
  start();
  // What was typed or tapped before this script came, as if it came now.
  document.removeEventListener("keydown", keep);
  document.removeEventListener("click", keep);
  for (const event of window.earlyKeys) {
    (event.type === "keydown" ? keyDown : tapped)(event);
  }
})();
