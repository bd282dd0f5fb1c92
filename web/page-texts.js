"use strict";
// What the page itself says in its status, beside the game's own texts: their one home, which
// page.js and the page's tests read.

// eslint-disable-next-line no-unused-vars
const pageTexts = {
  loading: "The game is loading.",
  failed: "The game could not be downloaded. It will try again when the connection is back, or press New game.",
  over: "The game is over. Press Enter or New game to play another.",
  interrupted: "The game was interrupted. Press Enter or New game to play again.",
  ended: "The game has ended. Press Enter or New game to play again.",
  error: "The game stopped on an error. Press Enter or New game to play again.",
};
