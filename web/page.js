"use strict";
// The page: the game in a terminal, a keypad for touch screens, and a new game once one ends.
/* global Terminal, WasiHost, LineInput, tictactoeModule */

(() => {
  // Wide enough for the longest line, the prompt, with an answer of up to five characters.
  const COLUMNS = 64;
  // Tall enough for the longest screen, a turn with four messages and the farewell, so that
  // no transcript scrolls.
  const ROWS = 32;
  // A monospace character is about this much of its font size wide.
  const CHARACTER_WIDTH = 0.62;

  // The game's farewell, after which it waits for Enter before it ends.
  const FAREWELL = "Thank you for playing!";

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

  // The largest font, up to 16 pixels, at which every column fits across the page.
  const fontSize = () => Math.max(6, Math.min(16, Math.floor(place.clientWidth / (COLUMNS * CHARACTER_WIDTH))));

  // In screen-reader mode the terminal keeps its rows in the accessibility tree and announces
  // each new line the game writes.
  const terminal = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    convertEol: true,
    fontSize: fontSize(),
    screenReaderMode: true,
    theme: theme(),
  });
  terminal.open(place);
  // Typing goes through this hidden field; a phone must not raise its keyboard over the keypad.
  place.querySelector(".xterm-helper-textarea").setAttribute("inputmode", "none");
  window.addEventListener("resize", () => {
    terminal.options.fontSize = fontSize();
  });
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

  async function start() {
    newGame.hidden = true;
    status.textContent = "";
    terminal.reset();
    terminal.focus();
    const game = new LineInput({ echo: (text) => terminal.write(text) });
    input = game;
    let ending;
    try {
      const exit = await WasiHost.run(await module, {
        env: { TERM: "xterm-256color" },
        input: game,
        output: (fd, bytes) => {
          terminal.write(bytes);
          if (decoder.decode(bytes).includes(FAREWELL)) {
            status.textContent = "Press Enter to close this game.";
          }
        },
      });
      ending = exit === 130 ? "The game was interrupted." : "The game has ended.";
    } catch (error) {
      console.error(error);
      ending = "The game stopped on an error.";
    }
    input = null;
    status.textContent = `${ending} Press Enter or New game to play again.`;
    newGame.hidden = false;
  }

  function type(data) {
    if (input !== null) {
      input.type(data);
    } else if (data === "\r") {
      start();
    }
  }

  terminal.onData(type);
  newGame.addEventListener("click", start);
  for (const key of document.querySelectorAll("#keypad button")) {
    // The keypad types without taking the focus, so no on-screen keyboard opens.
    key.addEventListener("mousedown", (event) => event.preventDefault());
    const sent = { Enter: "\r", Backspace: "\x7f" }[key.dataset.key] ?? key.dataset.key;
    key.addEventListener("click", () => type(sent));
  }

  start();
})();
