// The page in WebKit, Debian's WebKitGTK MiniBrowser under a display of its own (Xvfb), driven
// over W3C WebDriver by WebKitWebDriver: every transcript typed key by key, from a local server
// and from the disk, a whole game from the keypad, Backspace over a line that wraps, the board
// and the keys in view at each size, and the downloads tried again. WebKit's driver reports
// neither console messages nor requests, so a recorder put first in the page's head keeps the
// console's errors, and the requests are read from the page's own resource timings. With
// TICTACTOE_FONTS (urw, dejavu or liberation), the browser has only that set of fonts.
//   [TICTACTOE_FONTS=SET] node webkit-test.js SITE_DIR CASES_DIR
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { BOUND, cases: caseFiles, expand, firstScreen, gameWords, lastBoard, layoutFaults, pageTexts, recordGames, screenRows,
  serve, settled, shownText, text } = require("./common.js");
const { fontEnvironment } = require("./fonts.js");

const [site, cases] = process.argv.slice(2).map((dir) => path.resolve(dir));
const { caseNames, input, transcript } = caseFiles(cases);

// Runs first in the page: the recorder of the games' output, and of the console's errors.
function recordProblems() {
  window.problems = [];
  const error = console.error;
  console.error = (...args) => {
    window.problems.push(args.join(" "));
    error.apply(console, args);
  };
  window.addEventListener("error", (event) => window.problems.push(event.message));
}
const recorder = `<script>(${recordGames})();(${recordProblems})();</script>`;

const started = []; // the processes started here, ended by their PIDs
let server;
let origin;
let disk; // a copy of the site whose page has the recorder, for file://
let driver;
let session;

const freePort = () =>
  new Promise((resolve) => {
    const probe = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });

async function call(method, route, body) {
  const response = await fetch(`${driver}${route}`, {
    method,
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = await response.json();
  if (!response.ok) {
    throw new Error(`WebDriver ${method} ${route}: ${JSON.stringify(reply.value)}`);
  }
  return reply.value;
}
const run = (script, ...args) => call("POST", `/session/${session}/execute/sync`, { script, args });
const element = async (selector) =>
  Object.values(await call("POST", `/session/${session}/element`, { using: "css selector", value: selector }))[0];

// Waits until script returns true in the page, within the bound.
async function until(script, what, ...args) {
  for (const deadline = Date.now() + BOUND; Date.now() < deadline; await new Promise((r) => setTimeout(r, 50))) {
    if (await run(script, ...args)) {
      return;
    }
  }
  throw new Error(`never: ${what}`);
}

before(async () => {
  ({ server, origin } = await serve(site, { head: recorder }));
  disk = fs.mkdtempSync(path.join(os.tmpdir(), "tictactoe-webkit-site-"));
  fs.cpSync(site, disk, { recursive: true });
  const page = path.join(disk, "index.html");
  fs.writeFileSync(page, fs.readFileSync(page, "utf8").replace("<head>", `<head>${recorder}`));

  // A display of its own: Xvfb writes its number to the descriptor it is given.
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-nolisten", "tcp"], { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  started.push(xvfb);
  const display = await new Promise((resolve, reject) => {
    xvfb.stdio[3].once("data", (data) => resolve(`:${String(data).trim()}`));
    xvfb.once("exit", () => reject(new Error("Xvfb ended")));
  });
  const port = await freePort();
  started.push(spawn("WebKitWebDriver", [`--port=${port}`],
    { stdio: "ignore", env: { ...process.env, ...fontEnvironment(process.env.TICTACTOE_FONTS), DISPLAY: display } }));
  driver = `http://127.0.0.1:${port}`;
  for (const deadline = Date.now() + BOUND; ; await new Promise((r) => setTimeout(r, 100))) {
    try {
      await call("GET", "/status");
      break;
    } catch (error) {
      if (Date.now() > deadline) {
        throw error;
      }
    }
  }
  const capabilities = {
    "webkitgtk:browserOptions": {
      binary: "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
      args: ["--automation"],
    },
  };
  ({ sessionId: session } = await call("POST", "/session", { capabilities: { alwaysMatch: capabilities } }));
});

after(async () => {
  if (session) {
    await call("DELETE", `/session/${session}`).catch(() => {});
  }
  for (const child of started.reverse()) {
    child.kill();
  }
  server?.close();
  if (disk) {
    fs.rmSync(disk, { recursive: true, force: true });
  }
});

// Opens url and waits for the first game's prompt; returns a check of what went wrong in it.
async function open(url) {
  await call("POST", `/session/${session}/url`, { url });
  await until("return window.games?.length === 1 && window.games[0].output.includes(': ')", "the first prompt");
  const base = url.replace(/index\.html$/, "");
  return async () => {
    const requests = await run("return performance.getEntriesByType('resource').map((entry) => entry.name)");
    assert.deepEqual(requests.filter((request) => !request.startsWith(base)), [], "requests beyond the page's files");
    assert.deepEqual(await run("return window.problems"), [], "console errors");
  };
}

// Sizes the window so that the page inside it, without the browser's own bars, is width x height.
async function resize(width, height) {
  await call("POST", `/session/${session}/window/rect`, { width, height });
  const [innerWidth, innerHeight] = await run("return [window.innerWidth, window.innerHeight]");
  await call("POST", `/session/${session}/window/rect`, { width: 2 * width - innerWidth, height: 2 * height - innerHeight });
  assert.deepEqual(await run("return [window.innerWidth, window.innerHeight]"), [width, height], "the page's size");
}

const gameOutput = (index) => run("return window.games[arguments[0]].output", index);
const ended = () => until("return !document.querySelector('#new-game').hidden", "the game's end");
const shown = () => run(`return (${shownText})()`);
const MODULE = fs.readdirSync(site).find((file) => file.endsWith(".wasm"));
const click = async (selector) => call("POST", `/session/${session}/element/${await element(selector)}/click`, {});

// Types text into the screen key by key; Enter, Backspace and control characters as WebDriver's
// keys. A tab, which the Tab key would take to the next control, is pasted.
async function type(keys) {
  const area = await element("#keys");
  for (const key of keys) {
    if (key === "\t") {
      await run(`const data = new DataTransfer(); data.setData("text/plain", "\\t");
        document.getElementById("keys")
          .dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));`);
      continue;
    }
    const sent = key === "\n" ? "\uE007" : key === "\b" ? "\uE003" : key < " " ? `\uE009${String.fromCharCode(key.charCodeAt(0) + 96)}\uE000` : key;
    await call("POST", `/session/${session}/element/${area}/value`, { text: sent });
  }
}

// The end of input, as Ctrl-D on an empty line gives it, as often as the game still reads.
async function endInput() {
  await type("\x04\x04\x04");
  await ended();
}

// Waits until the game (the first) has answered, with text written once more than before.
async function answered(keys, written) {
  const before = (await gameOutput(0)).split(written).length - 1;
  await type(keys);
  await until("const game = window.games[0]; return game.waiting && game.output.split(arguments[0]).length - 1 > arguments[1]",
    `the answer to ${JSON.stringify(keys)}`, written, before);
}

// Each case typed in, its output and last board checked. Where the game has written its whole
// transcript before the last key, it waits at its farewell for that Enter, which starts the next
// game; otherwise the input ends there, and New game starts the next one.
const playsEveryCase = async (url) => {
  const check = await open(url);
  for (const name of caseNames) {
    const games = await run("return window.games.length");
    const keys = input(name);
    await type(keys.slice(0, -1));
    const atFarewell = (await settled(() => gameOutput(games - 1))) === transcript(name);
    if (!atFarewell) {
      await type(keys.slice(-1));
      await endInput();
    }
    const output = await gameOutput(games - 1);
    assert.equal(output, transcript(name), `${name}: the game's output`);
    assert.deepEqual((await shown()).split("\n").slice(0, 14), lastBoard(output), `${name}: the board on the page`);
    if (atFarewell) {
      assert.equal(keys.slice(-1), "\n", `${name}: the farewell waits for Enter`);
      await type("\n");
    } else {
      await click("#new-game");
    }
    await until("return window.games.length === arguments[0] + 1 && window.games[arguments[0]].output.includes(': ')",
      "the next game's prompt", games);
  }
  await check();
};

test("every transcript, typed into the page from a server", () => playsEveryCase(origin));

test("every transcript, typed into the page opened from the disk", () =>
  playsEveryCase(pathToFileURL(path.join(disk, "index.html")).href));

test("before the game's module has come, the page shows the game's first screen, and the game draws it the same", async () => {
  const expected = firstScreen(transcript("quit-at-once")).split("\n").map(expand).join("\n");
  // The page keeps what it shows once its own scripts have run, while the server holds the
  // module back for a moment; WebDriver's navigation returns only at the page's load.
  const keep = `<script>document.addEventListener("DOMContentLoaded", () => setTimeout(() => { window.first = [document.getElementById("screen").innerText, (${screenRows})()]; }));</script>`;
  const { server: held, origin: url, release } = await serve(site, { head: recorder + keep, held: [MODULE] });
  try {
    setTimeout(release, 1500);
    await call("POST", `/session/${session}/url`, { url });
    await until("return window.first !== undefined", "the first screen kept");
    const [before, rows] = await run("return window.first");
    assert.equal(before, expected, "the first screen is not the game's");
    await until("return window.games?.length === 1 && window.games[0].waiting", "the game's first prompt");
    assert.equal(await shown(), expected, "the game drew another first screen");
    assert.deepEqual(await run(`return (${screenRows})()`), rows, "the rows moved as the game drew its screen");
  } finally {
    release();
    held.closeAllConnections();
    held.close();
  }
});

test("the game's module, when its download fails, is tried again once New game is pressed, or once online", async () => {
  for (const [failure, retry] of [["reset", "New game"], ["cut", "New game"], [503, "online"]]) {
    let mended = false;
    const { server: failing, origin: url } = await serve(site, { head: recorder, fail: (name) => (name === MODULE && !mended ? failure : null) });
    try {
      await call("POST", `/session/${session}/url`, { url });
      await until("return document.getElementById('status').textContent === arguments[0]", `${failure}: the failure said`,
        pageTexts.failed);
      mended = true;
      if (retry === "New game") {
        await click("#new-game");
      } else {
        await run("window.dispatchEvent(new Event('online'))");
      }
      await until("return window.games?.length === 1 && window.games[0].output.includes(': ')", `${failure}, tried again ${retry}: the game`);
      assert.deepEqual(await run("return window.problems"), [], "console errors");
    } finally {
      failing.closeAllConnections();
      failing.close();
    }
  }
});

test("after an outage, with a download still in flight as the line comes back, the game plays within a second of going online", async () => {
  let down = true;
  let tries = 0;
  const { server: failing, origin: url } = await serve(site, {
    head: recorder,
    fail: (name) => (name === MODULE && down ? (tries++ === 0 ? 503 : "hang") : null),
  });
  try {
    await call("POST", `/session/${session}/url`, { url });
    await until("return document.getElementById('status').textContent === arguments[0]", "the failure said", pageTexts.failed);
    await click('#keypad button[data-key="Enter"]'); // tried again, and held
    for (const deadline = Date.now() + BOUND; tries < 2 && Date.now() < deadline; await new Promise((r) => setTimeout(r, 20)));
    assert.equal(tries, 2, "Enter did not try again");
    down = false;
    const back = Date.now();
    await run("window.dispatchEvent(new Event('online'))");
    await until("return window.games?.length === 1 && window.games[0].waiting", "the game after going online");
    assert.ok(Date.now() - back <= 1500, `the game came ${Date.now() - back} ms after going online`);
  } finally {
    failing.closeAllConnections();
    failing.close();
  }
});

test("Backspace erases one character typed, wherever the line wraps, and never the game's text", async () => {
  const prompt = text("prompt", "X").split("\n").pop();
  for (const [width, height] of [[1024, 768], [844, 390], [480, 320]]) {
    await resize(width, height);
    const check = await open(origin);
    for (const [typed, erased] of [["1234567890", 10], ["9".repeat(20), 20], ["", 3]]) {
      await type(typed + "\b".repeat(erased));
      await until("return document.getElementById('screen').innerText.endsWith(arguments[0])",
        `${width}x${height}: ${typed.length} keys and ${erased} Backspaces leave the prompt alone`, `\n${prompt}`);
    }
    await answered("5\n", text("prompt", "O"));
    assert.equal(lastBoard(await gameOutput(0))[8], expand("\t  4  |  X  |  6"), `${width}x${height}: X is not on 5`);
    await check();
  }
  await resize(1024, 768);
});

// MiniBrowser's window is never narrower than about 447 px: upright phones are Chromium's and
// Firefox's alone.
test("at each size, waiting for a move after any number of wrong entries, the board's rows, the prompt and every key are in the window, and no word is broken", async () => {
  for (const [width, height] of [[480, 320], [568, 320], [640, 400], [844, 390], [1024, 768]]) {
    const size = `${width}x${height}`;
    await resize(width, height);
    const check = await open(origin);
    const faults = async () => run(`return (${layoutFaults})(arguments[0], (${screenRows})())`, gameWords);
    assert.deepEqual(await faults(), [], `${size}: the first screen`);
    await answered("5\n", text("prompt", "O"));
    let wrong = 0;
    for (const [keys, message] of [["5\n", text("taken")], ["12\n", text("range")], ["0012\n", text("range")], ["10\n", text("range")]]) {
      await answered(keys, message);
      assert.deepEqual(await faults(), [], `${size}: after ${++wrong} wrong entries`);
    }
    assert.ok(await run("return document.documentElement.scrollHeight <= window.innerHeight + 1"), `${size}: the page scrolls`);
    await type("0\n");
    await ended();
    await check();
  }
  await resize(1024, 768);
});

test("the keypad plays a whole game", async () => {
  const check = await open(origin);
  for (const key of ["5", "Enter", "0", "Enter"]) {
    await click(`#keypad button[data-key="${key}"]`);
  }
  await endInput();
  assert.equal(await gameOutput(0), transcript("white-space-skipped"));
  await check();
});
