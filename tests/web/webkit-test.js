// The page in WebKit, Debian's WebKitGTK MiniBrowser under a display of its own (Xvfb), driven
// over W3C WebDriver by WebKitWebDriver: every transcript typed key by key, from a local server
// and from the disk, and a whole game from the keypad. WebKit's driver reports neither console
// messages nor requests, so a recorder put first in the page's head keeps the console's errors,
// and the requests are read from the page's own resource timings.
//   node webkit-test.js SITE_DIR CASES_DIR
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { BOUND, cases: caseFiles, expand, firstScreen, lastBoard, recordGames, rowsShowing, serve, settled, shownRows, text, unlike,
  words } =
  require("./common.js");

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
  started.push(spawn("WebKitWebDriver", [`--port=${port}`], { stdio: "ignore", env: { ...process.env, DISPLAY: display } }));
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

// The characters that the terminal spaces out to their cells, as the engine measured them
// narrower than the cell.
const spaced = () =>
  run(`return [...document.querySelectorAll(".xterm-rows span")]
    .filter((span) => span.style.letterSpacing !== "" && parseFloat(span.style.letterSpacing) !== 0)
    .map((span) => span.textContent + ": " + span.style.letterSpacing)`);
const gameOutput = (index) => run("return window.games[arguments[0]].output", index);
const ended = () => until("return !document.querySelector('#new-game').hidden", "the game's end");
const rows = () =>
  run("return [...document.querySelectorAll('.xterm-rows > div')].map((d) => d.textContent.replace(/\\u00a0/g, ' ').trimEnd())");

// Types text into the terminal key by key; Enter and control characters as WebDriver's keys. A
// tab, which the Tab key would take to the next control, is pasted.
async function type(keys) {
  const area = await element(".xterm-helper-textarea");
  for (const key of keys) {
    if (key === "\t") {
      await run(`const data = new DataTransfer(); data.setData("text/plain", "\\t");
        document.querySelector(".xterm-helper-textarea")
          .dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));`);
      continue;
    }
    const sent =
      key === "\n" ? "\uE007" : key < " " ? `\uE009${String.fromCharCode(key.charCodeAt(0) + 96)}\uE000` : key;
    await call("POST", `/session/${session}/element/${area}/value`, { text: sent });
  }
}

// The end of input, as Ctrl-D on an empty line gives it, as often as the game still reads.
async function endInput() {
  await type("\x04\x04\x04");
  await ended();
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
    assert.deepEqual(await rowsShowing(rows, lastBoard(output)), lastBoard(output), `${name}: the board on the page`);
    assert.deepEqual(await spaced(), [], `${name}: letters spaced apart`);
    if (atFarewell) {
      assert.equal(keys.slice(-1), "\n", `${name}: the farewell waits for Enter`);
      await type("\n");
    } else {
      await call("POST", `/session/${session}/element/${await element("#new-game")}/click`, {});
    }
    await until("return window.games.length === arguments[0] + 1 && window.games[arguments[0]].output.includes(': ')",
      "the next game's prompt", games);
  }
  await check();
};

test("every transcript, typed into the page from a server", () => playsEveryCase(origin));

test("every transcript, typed into the page opened from the disk", () =>
  playsEveryCase(pathToFileURL(path.join(disk, "index.html")).href));

test("before the terminal's script has come, the page shows the game's first screen as the terminal then draws it", async () => {
  // The page keeps what it shows once its own scripts have run, while the server holds the
  // terminal's script back for a moment; WebDriver's navigation returns only at the page's load.
  const keep = `<script>document.addEventListener("DOMContentLoaded", () => { window.firstRows = (${shownRows})(); });</script>`;
  const { server: held, origin: url, release } = await serve(site, { head: recorder + keep, held: ["xterm.js"] });
  try {
    setTimeout(release, 1500);
    await call("POST", `/session/${session}/url`, { url });
    const before = await run("return window.firstRows");
    assert.ok(before.first, "no first screen before the terminal's script");
    assert.equal(words(before.rows.map((row) => row.text).join(" ")), words(firstScreen(transcript("quit-at-once"))));
    await until("return window.games?.length === 1 && document.getElementById('first-screen') === null", "the terminal's screen");
    assert.deepEqual(unlike(before, await run(`return (${shownRows})()`)), []);
  } finally {
    release();
    held.closeAllConnections();
    held.close();
  }
});

test("a download that fails is tried again once New game is pressed", async () => {
  for (const [file, failure] of [["tictactoe.wasm", "reset"], ["xterm.js", "cut"]]) {
    let mended = false;
    const { server: failing, origin: url } = await serve(site, { head: recorder, fail: (name) => (name === file && !mended ? failure : null) });
    try {
      await call("POST", `/session/${session}/url`, { url });
      await until("return document.getElementById('status').textContent.startsWith('The game could not be downloaded.')",
        `${file} (${failure}): the failure said`);
      mended = true;
      await call("POST", `/session/${session}/element/${await element("#new-game")}/click`, {});
      await until("return window.games?.length === 1 && window.games[0].output.includes(': ')", `${file} (${failure}): the game`);
      assert.deepEqual(await run("return window.problems"), [], "console errors");
    } finally {
      failing.closeAllConnections();
      failing.close();
    }
  }
});

test("no letter of the title or the farewell is spaced apart from its word, in windows large and small", async () => {
  const farewell = expand(text("farewell").split("\n")[1]);
  for (const [width, height] of [[1024, 768], [844, 390], [568, 320], [480, 320]]) {
    const size = `${width}x${height}`;
    await resize(width, height);
    const check = await open(origin);
    await until("return document.getElementById('first-screen') === null", `${size}: the terminal's first screen`);
    assert.deepEqual(await spaced(), [], `${size}, the first screen`);
    assert.ok(words((await rows()).join(" ")).includes(words(text("title"))), `${size}: no title`);
    await type("0\n");
    await until("return [...document.querySelectorAll('.xterm-rows > div')].some((row) => row.textContent.includes('Thank you'))",
      `${size}: the farewell drawn`);
    assert.deepEqual(await spaced(), [], `${size}, the farewell`);
    assert.ok((await rows()).includes(farewell), `${size}: ${JSON.stringify(await rows())}`);
    await type("\n");
    await check();
  }
  await resize(1024, 768);
});

// MiniBrowser's window is never narrower than about 447 px: upright phones are Chromium's alone.
test("on the smallest phones held sideways, the prompt and every key are in the window together", async () => {
  for (const [width, height] of [[480, 320], [568, 320]]) {
    await resize(width, height);
    const check = await open(origin);
    const size = `${width}x${height}`;
    const outside = await run(`return [...document.querySelectorAll("#keypad button, .xterm-rows > div")]
      .filter((part) => part.textContent.trim() !== "")
      .filter((part) => { const box = part.getBoundingClientRect();
        return box.top < 0 || box.left < 0 || box.bottom > window.innerHeight || box.right > window.innerWidth; })
      .map((part) => part.textContent.trim())`);
    assert.deepEqual(outside, [], `${width}x${height} (${size} inside): outside the window`);
    assert.ok(await run("return document.documentElement.scrollWidth <= window.innerWidth"), `${size}: the page scrolls sideways`);
    await type("0\n");
    await ended();
    await check();
  }
  await resize(1024, 768);
});

test("the keypad plays a whole game", async () => {
  const check = await open(origin);
  for (const key of ["5", "Enter", "0", "Enter"]) {
    await call("POST", `/session/${session}/element/${await element(`#keypad button[data-key="${key}"]`)}/click`, {});
  }
  await endInput();
  assert.equal(await gameOutput(0), transcript("white-space-skipped"));
  await check();
});
