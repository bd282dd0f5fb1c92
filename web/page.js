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

  const place = document.getElementById("terminal");
  const status = document.getElementById("status");
  const newGame = document.getElementById("new-game");

  // The largest font, up to 16 pixels, at which every column fits across the page.
  const fontSize = () => Math.max(6, Math.min(16, Math.floor(place.clientWidth / (COLUMNS * CHARACTER_WIDTH))));

  const terminal = new Terminal({ cols: COLUMNS, rows: ROWS, convertEol: true, fontSize: fontSize() });
  terminal.open(place);
  window.addEventListener("resize", () => {
    terminal.options.fontSize = fontSize();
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
        output: (fd, bytes) => terminal.write(bytes),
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
    key.addEventListener("click", () => type(key.dataset.key === "Enter" ? "\r" : key.dataset.key));
  }

  start();
})();
