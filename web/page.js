"use strict";
// The page: the game in a terminal, a keypad for touch screens, and a new game once one ends.
/* global xtermModule, WasiHost, LineInput, WordWrap, Spoken, Layout, gameTexts */

Layout.scripts.then(async () => {
  // xterm.js run, and its terminal made, opened and set up, each in a task of its own, so that a
  // slow phone's browser is never held up for long; keys typed meanwhile are kept (layout.js).
  const nextTask = () => new Promise((resolve) => setTimeout(resolve));
  const Terminal = xtermModule();
  await nextTask();

  // The game's farewell, after which it waits for Enter before it ends.
  const FAREWELL = gameTexts.farewell.trim();

  const place = document.getElementById("terminal");
  const status = document.getElementById("status");
  const newGame = document.getElementById("new-game");
  const keypad = document.getElementById("keypad");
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

  // Made at its fitted size, so that it draws once. Its rows are drawn for the eye alone; what a
  // screen reader hears is in spoken.js.
  const { fontSize, cols, rows } = Layout.reserve();
  const terminal = new Terminal({
    fontSize,
    cols,
    rows,
    fontFamily: Layout.FONT,
    convertEol: true,
    theme: theme(),
  });
  await nextTask();
  terminal.open(place);
  await nextTask();
  // What the page draws in one turn goes to the terminal in one piece: the terminal takes a
  // piece at a time and may draw between pieces, which on a slow phone shows a screen in parts.
  let drawing = "";
  const drawn = () => {
    terminal.write(drawing);
    drawing = "";
  };
  const draw = (text) => {
    if (drawing === "") {
      queueMicrotask(drawn);
    }
    drawing += text;
  };
  const screen = new WordWrap({ write: draw, cols: terminal.cols });
  const spoken = new Spoken(document.getElementById("spoken"));
  // Typing goes through this hidden field; a phone must not raise its keyboard over the keypad.
  const typing = place.querySelector(".xterm-helper-textarea");
  typing.setAttribute("inputmode", "none");
  typing.setAttribute("aria-label", "Your move: type a cell number, then Enter");

  // Fitted again whenever the window or the terminal's room changes: a rotation, a zoom, a page
  // laid out anew once a phone has applied its viewport.
  function fit() {
    const { fontSize, cols, rows } = Layout.reserve();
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

  // Registered once the game has started, as its worker fetches every file of the page again.
  const keepForOffline = () => {
    if (Layout.served && "serviceWorker" in navigator) {
      navigator.serviceWorker.register("sw.js").catch(() => {}); // without one, the page plays as before
    }
  };
  // The terminal measures each character the first time it draws it, a layout each, and its
  // code runs slowly the first time. Written unseen while the game's module may still be on its
  // way, and again as each game starts, the game's first screen then shows at once; the game
  // clears the screen before it writes.
  const characters = new Set(`${gameTexts.title}${gameTexts.board}${gameTexts.prompt}-0123456789`.replace(/\s/g, ""));
  const UNSEEN = `${gameTexts.clear}\x1b[8m ${[...characters].join("")}\t\n\x1b[m`;
  draw(UNSEEN);
  // Until it has come, layout.js keeps the keys, and tries again what fails to download.
  const module = await Layout.module;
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
    if (!keypad.hasAttribute("aria-busy")) {
      status.textContent = ""; // while the page loads, it says so until the game writes
    }
    drawn();
    terminal.reset();
    draw(UNSEEN);
    screen.reset();
    terminal.focus();
    const game = new LineInput({ echo: (text) => screen.show(text, false) });
    input = game;
    let ending;
    try {
      const exit = await WasiHost.run(module, {
        input: game,
        output: (fd, bytes) => {
          game.wrote();
          const text = decoder.decode(bytes);
          screen.show(text);
          spoken.hear(text);
          if (keypad.hasAttribute("aria-busy")) {
            keypad.removeAttribute("aria-busy");
            status.textContent = "";
            keepForOffline();
            // The page's own first screen goes once the terminal has drawn the game's, after
            // what this turn writes.
            queueMicrotask(() =>
              terminal.write("", () => {
                const rendered = terminal.onRender(() => {
                  rendered.dispose();
                  Layout.firstShown();
                });
              }),
            );
          }
          if (text.includes(FAREWELL)) {
            // After the game's own words (spoken.js), which a screen reader then hears first,
            // where the game still waits at its farewell.
            setTimeout(() => {
              if (input === game) {
                status.textContent = "The game is over. Press Enter or New game to play another.";
                newGame.hidden = false;
              }
            });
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
  document.addEventListener("keydown", (event) => {
    const typed = Layout.SENT[event.key] ?? (/^[0-9]$/.test(event.key) ? event.key : null);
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
    const typed = Layout.SENT[key.dataset.key] ?? key.dataset.key;
    key.addEventListener("click", () => type(typed));
  }

  start();
  // What was typed or tapped while the page loaded, for the first game.
  type(Layout.handOver());
}).catch((error) => {
  console.error(error);
  document.getElementById("status").textContent = "The game could not load. Reload the page to try again.";
});
