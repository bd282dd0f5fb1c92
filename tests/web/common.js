// What the page tests in each browser engine share: the cases, the game's texts, a recorder
// of the games' output to run in the page before its scripts, a local server for the site, and
// the board as the terminal should show it.
"use strict";

const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");

const texts = path.join(__dirname, "..", "..", "tools", "texts.py");
const text = (...name) => execFileSync("python3", [texts, "--text", ...name], { encoding: "latin1" });
const CLEAR = text("clear");
const BOUND = 10000; // milliseconds for anything the page should do at once

// The end-to-end cases in DIR: their names, inputs and terminal transcripts.
function cases(dir) {
  return {
    caseNames: fs.readdirSync(dir).filter((file) => file.endsWith(".in")).map((file) => file.slice(0, -3)),
    input: (name) => fs.readFileSync(path.join(dir, `${name}.in`), "latin1"),
    transcript: (name) => fs.readFileSync(path.join(dir, `${name}.tty.out`), "latin1"),
  };
}

// Runs in the page before its scripts: every module instantiated is a game, whose writes to
// standard output are kept in window.games, with whether it waits for input that has not been
// typed (waiting), so that a test can tell a game that has answered from one still at work.
function recordGames() {
  const instantiate = WebAssembly.instantiate;
  window.games = [];
  WebAssembly.instantiate = async function (source, imports) {
    const game = { output: "", waiting: false };
    window.games.push(game);
    let memory = null;
    let exports = null;
    const wasi = imports.wasi_snapshot_preview1;
    const read = wasi.fd_read;
    wasi.fd_read = (...args) => {
      game.waiting = false;
      const result = read(...args);
      // Asyncify's state 1: the read found nothing typed, and the module unwinds until there is.
      game.waiting = exports.asyncify_get_state() === 1;
      return result;
    };
    const write = wasi.fd_write;
    wasi.fd_write = (fd, iovs, count, written) => {
      if (window.failWrites) {
        throw new Error("a write that fails for the test");
      }
      const view = new DataView(memory.buffer);
      for (let i = 0; fd === 1 && i < count; i++) {
        const bytes = new Uint8Array(memory.buffer, view.getUint32(iovs + 8 * i, true), view.getUint32(iovs + 8 * i + 4, true));
        game.output += String.fromCharCode(...bytes);
      }
      return write(fd, iovs, count, written);
    };
    const result = await instantiate.call(this, source, imports);
    ({ exports } = result.instance ?? result);
    ({ memory } = exports);
    return result;
  };
}

// Runs in the page before its scripts: every layout shift it makes, as Chromium reckons them,
// added up in window.shifts.
function countShifts() {
  window.shifts = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      window.shifts += entry.value;
    }
  }).observe({ type: "layout-shift", buffered: true });
}

// Serves the site on 127.0.0.1; head, if given, goes first into each page's head, headers go
// with each file, held names the files that wait for the server's release() before they go,
// split maps a file to the text before which the rest of it waits for release(), and
// fail(name), where it gives a way, fails that request: "reset" (the connection), "cut" (the
// body, half sent), or an error status.
async function serve(site, { head = "", headers = {}, held = [], split = {}, fail = () => null } = {}) {
  let origin;
  let release;
  const released = new Promise((resolve) => (release = resolve));
  const server = http.createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, origin).pathname);
    if (held.includes(name.slice(1))) {
      await released;
    }
    const file = path.join(site, name.replace(/\/$/, "/index.html"));
    const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
      ".webmanifest": "application/manifest+json", ".png": "image/png", ".svg": "image/svg+xml" };
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    const body = fs.readFileSync(file);
    const failure = fail(name.slice(1));
    if (failure === "reset") {
      request.socket.destroy();
      return;
    }
    if (typeof failure === "number") {
      response.writeHead(failure).end();
      return;
    }
    const type = { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" };
    if (failure === "cut") {
      response.writeHead(200, { ...type, "Content-Length": body.length });
      response.write(body.subarray(0, body.length >> 1), () => request.socket.destroy());
      return;
    }
    response.writeHead(200, { ...type, ...headers });
    const sent = file.endsWith(".html") && head ? Buffer.from(body.toString("utf8").replace("<head>", `<head>${head}`)) : body;
    const parted = split[path.relative(site, file)];
    const rest = parted === undefined ? -1 : sent.indexOf(parted);
    if (rest > 0) {
      response.write(sent.subarray(0, rest));
      await released;
    }
    response.end(sent.subarray(Math.max(rest, 0)));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${server.address().port}/`;
  return { server, origin, release };
}

// A line as a terminal shows it: tabs to the next multiple of eight columns.
function expand(line) {
  let shown = "";
  for (const character of line) {
    shown += character === "\t" ? " ".repeat(8 - (shown.length % 8)) : character;
  }
  return shown.trimEnd();
}

// The words of a text, one space between each: what reads the same however rows break it.
const words = (shown) => shown.split(/\s+/).filter((word) => word !== "").join(" ");

// The game's first screen as it writes it after clearing the window, up to its first prompt.
function firstScreen(transcript) {
  const start = transcript.indexOf(CLEAR) + CLEAR.length;
  const prompt = text("prompt", "X");
  return transcript.slice(start, transcript.indexOf(prompt, start) + prompt.length);
}

// Runs in the page: the rows shown in the terminal's place, each with its top: the page's own
// first screen (first) while it is there, else the terminal's.
function shownRows() {
  const page = document.getElementById("first-screen");
  if (page !== null) {
    const { top } = page.getBoundingClientRect();
    const height = parseFloat(getComputedStyle(page).lineHeight);
    return { first: true, rows: page.textContent.split("\n").map((row, i) => ({ text: row.trimEnd(), top: top + i * height })) };
  }
  return {
    first: false,
    rows: [...document.querySelectorAll(".xterm-rows > div")].map((div) => ({
      text: div.textContent.replace(/\u00a0/g, " ").trimEnd(),
      top: div.getBoundingClientRect().top,
    })),
  };
}

// Where the terminal's rows differ from the page's first screen's (before, from shownRows):
// each row's text exactly, and its place within a pixel.
const unlike = (before, after) =>
  before.rows.flatMap((row, i) => {
    const drawn = after.rows[i] ?? { text: "(no row)", top: NaN };
    return row.text === drawn.text && Math.abs(row.top - drawn.top) <= 1
      ? []
      : [`row ${i}: ${JSON.stringify(row)} in the page, ${JSON.stringify(drawn)} in the terminal`];
  });

// The last screen's head and board, as the terminal should show them on its first rows.
function lastBoard(output) {
  return output.slice(output.lastIndexOf(CLEAR) + CLEAR.length).split("\n").slice(0, 14).map(expand);
}


// Waits, within the bound, until the page (puppeteer's) has begun its count-th game and that game
// has written its first prompt.
const prompted = (page, count) =>
  page.waitForFunction((n) => window.games.length === n && window.games[n - 1].output.includes(": "), { timeout: BOUND }, count);


// The rows that shown() gives, once they start with expected (the terminal draws a moment after
// the game writes), or as they are when the bound runs out.
async function rowsShowing(shown, expected) {
  let rows = [];
  for (const deadline = Date.now() + BOUND; Date.now() < deadline; await new Promise((r) => setTimeout(r, 50))) {
    rows = (await shown()).slice(0, expected.length);
    if (JSON.stringify(rows) === JSON.stringify(expected)) {
      break;
    }
  }
  return rows;
}

// What output() gives once it has stopped changing for a moment, or when the bound runs out.
async function settled(output) {
  let shown = null;
  for (const deadline = Date.now() + BOUND; Date.now() < deadline; await new Promise((r) => setTimeout(r, 300))) {
    const now = await output();
    if (now === shown) {
      break;
    }
    shown = now;
  }
  return shown;
}

// Debian's Chromium as the tests start it, through puppeteer-core or Lighthouse: nothing that
// reaches for a network this machine may not have, and no sandbox for root alone.
const CHROMIUM_FLAGS = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])];
const CHROMIUM = process.env.CHROMIUM ?? "/usr/bin/chromium";
// Its launch options for puppeteer-core, with a profile of its own in userDataDir.
const chromium = (userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "tictactoe-chromium-"))) => ({
  executablePath: CHROMIUM,
  headless: true,
  userDataDir,
  args: CHROMIUM_FLAGS,
});
// An ES module, as Lighthouse and its launcher are, found where the tests' packages are; and
// the launcher's Chromium, for Lighthouse to drive.
const esModule = async (name) => import(pathToFileURL(require.resolve(name)).href);
const lighthouseChromium = async () =>
  (await esModule("chrome-launcher")).launch({ chromePath: CHROMIUM, chromeFlags: ["--headless", ...CHROMIUM_FLAGS] });

module.exports = { BOUND, CLEAR, cases, chromium, countShifts, esModule, expand, firstScreen,
  lastBoard, lighthouseChromium, prompted, recordGames, rowsShowing, serve, settled, shownRows, text, unlike, words };
