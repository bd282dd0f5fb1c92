// What the page tests in each browser engine share: the cases, the game's texts, a recorder
// of the games' output to run in the page before its scripts, a local server for the site, and
// the board as the terminal should show it.
"use strict";

const { execFileSync } = require("node:child_process");
const crypto = require("node:crypto");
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
// but those in the moment after a key or a tap, as the field's measure leaves them out, added up
// in window.shifts.
function countShifts() {
  window.shifts = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      window.shifts += entry.hadRecentInput ? 0 : entry.value; // as the field's measure (CLS) counts them
    }
  }).observe({ type: "layout-shift", buffered: true });
}

// Serves the site on 127.0.0.1; head, if given, goes first into each page's head, headers go
// with each file, held names the files that wait for the server's release() before they go,
// split maps a file to the text before which the rest of it waits for release(), and
// fail(name), where it gives a way, fails that request: "reset" (the connection), "cut" (the
// body, half sent), "hang" (no answer ever), or an error status. Each file has a tag of its
// content, and a request for a file whose copy the browser has gets no body; downloads counts
// the bodies sent.
async function serve(site, { head = "", headers = {}, held = [], split = {}, fail = () => null } = {}) {
  const downloads = {}; // each file's bodies sent, by its name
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
    if (failure === "hang") {
      return; // never answered, as by a dead line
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
    // As a static host has it: a tag of the file's content, and no body where the browser's copy
    // has the same.
    const tag = `"${crypto.createHash("sha256").update(body).digest("hex").slice(0, 16)}"`;
    if (request.headers["if-none-match"] === tag) {
      response.writeHead(304, { ETag: tag }).end();
      return;
    }
    downloads[name] = (downloads[name] ?? 0) + 1;
    response.writeHead(200, { ...type, ETag: tag, ...headers });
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
  return { server, origin, release, downloads };
}

// What the page itself says, from its one home.
const pageTexts = require("node:vm").runInNewContext(
  `${fs.readFileSync(path.join(__dirname, "..", "..", "web", "page-texts.js"), "utf8")}; pageTexts`);

// The page's facts about the game's texts, as tools/texts.py gives them to the page.
const gameTexts = JSON.parse(execFileSync("python3", [texts, "--page-texts"], { encoding: "utf8" }).match(/= (.*);$/m)[1]);

// A line as the screen shows it: tabs to the next stop.
function expand(line) {
  let shown = "";
  for (const character of line) {
    shown += character === "\t" ? " ".repeat(gameTexts.tabStop - (shown.length % gameTexts.tabStop)) : character;
  }
  return shown;
}

// The words of a text, one space between each: what reads the same however rows break it.
const words = (shown) => shown.split(/\s+/).filter((word) => word !== "").join(" ");

// The game's first screen as it writes it after clearing the window, up to its first prompt.
function firstScreen(transcript) {
  const start = transcript.indexOf(CLEAR) + CLEAR.length;
  const prompt = text("prompt", "X");
  return transcript.slice(start, transcript.indexOf(prompt, start) + prompt.length);
}

// The last screen's head and board, as the screen should show them on its first lines.
function lastBoard(output) {
  return output.slice(output.lastIndexOf(CLEAR) + CLEAR.length).split("\n").slice(0, 14).map(expand);
}

// Runs in the page: the screen's text, as the page shows it.
const shownText = () => document.getElementById("screen").innerText;

// Runs in the page: the screen's rows as they are drawn, each with its text and its top and
// bottom in the window, from where each character is.
function screenRows() {
  const rows = [];
  const range = document.createRange();
  // By part, as the board's rows stand over those that scroll under it.
  for (const [at, part] of [...document.querySelectorAll("#screen-head, #screen-board, #screen-rest")].entries()) {
    const node = part.firstChild;
    for (let i = 0; node !== null && i < node.length; i++) {
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const box = [...range.getClientRects()].find((rect) => rect.width > 0);
      if (node.data[i] === "\n" || box === undefined) {
        continue;
      }
      const row = rows.find((shown) => shown.at === at && Math.abs(shown.top - box.top) < box.height / 2);
      if (row === undefined) {
        rows.push({ at, text: node.data[i], left: box.left, right: box.right, top: box.top, bottom: box.bottom });
      } else {
        row.text += node.data[i];
        row.right = Math.max(row.right, box.right);
      }
    }
  }
  return rows.map(({ at, ...row }) => ({ ...row, text: row.text.trimEnd() }));
}

// Runs in the page, given the words that the game writes and that are typed (known), and the
// screen's rows (screenRows): what is wrong with the screen as a player waiting to move sees it.
// Each of the board's cell rows, the prompt's last row and every key is inside the window; no
// word is broken across rows, and no row holds anything else; the page does not scroll sideways,
// and no scroll bar covers the screen.
function layoutFaults(known, rows) {
  const faults = [];
  const words = new Set(known);
  const screen = document.getElementById("screen").getBoundingClientRect();
  const inside = (box) => box.top >= Math.max(0, screen.top - 1) && box.left >= 0 && box.right <= window.innerWidth + 0.5 &&
    box.bottom <= Math.min(window.innerHeight, screen.bottom) + 0.5;
  const cells = rows.filter((row) => /^ +. +\| +. +\| +.$/.test(row.text));
  if (cells.length !== 3) {
    faults.push(`${cells.length} cell rows: ${JSON.stringify(rows.map((row) => row.text))}`);
  }
  for (const row of cells) {
    if (!inside(row)) {
      faults.push(`the cell row "${row.text.trim()}" is out of view, at ${Math.round(row.top)}-${Math.round(row.bottom)}`);
    }
  }
  const last = rows[rows.length - 1];
  if (!inside(last)) {
    faults.push(`the prompt's row "${last.text.trim()}" is out of view, at ${Math.round(last.top)}-${Math.round(last.bottom)}`);
  }
  for (const key of document.querySelectorAll("#keypad button")) {
    const box = key.getBoundingClientRect();
    if (box.top < 0 || box.left < 0 || box.bottom > window.innerHeight + 0.5 || box.right > window.innerWidth + 0.5) {
      faults.push(`the key ${key.dataset.key} is outside the window`);
    }
  }
  for (const word of rows.flatMap((row) => row.text.split(/\s+/)).filter((shown) => shown !== "" && !words.has(shown))) {
    faults.push(`"${word}" is part of a word`);
  }
  if (document.documentElement.scrollWidth > window.innerWidth) {
    faults.push(`the page is ${document.documentElement.scrollWidth} px wide`);
  }
  const element = document.getElementById("screen");
  if (element.offsetWidth > element.clientWidth) {
    faults.push(`a scroll bar of ${element.offsetWidth - element.clientWidth} px covers the screen's last columns`);
  }
  return faults;
}

// The words the game writes, and what the layout cases type besides: a row that holds anything
// else holds part of a word broken across two rows, or a "!" or ":" left alone at a row's start.
const gameWords = [text("title"), text("range"), text("taken"), text("draw"), text("farewell"),
  ...["X", "O"].flatMap((mark) => [text("prompt", mark), text("win", mark)]), "1 2 3 4 5 6 7 8 9 X O | ----- 0 10 12 0012 5"]
  .join(" ").split(/\s+/).filter((word) => word !== "").concat(["-----|-----|-----"]);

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

module.exports = { BOUND, CLEAR, cases, pageTexts, chromium, countShifts, esModule, expand, firstScreen, gameTexts,
  gameWords, lastBoard, layoutFaults, lighthouseChromium, prompted, recordGames, rowsShowing, screenRows, serve, settled, shownText, text,
  words };
