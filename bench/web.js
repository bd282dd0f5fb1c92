// The web build's figures; bench/web-run builds it and runs this.
//   node web.js BUILD_DIR RUNS     (puppeteer-core on NODE_PATH)
"use strict";

const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const { pathToFileURL } = require("node:url");
const puppeteer = require("puppeteer-core");
const { cases, chromium, countShifts, esModule, firstScreen, lighthouseChromium } = require("../tests/web/common.js");

const [build, runs] = [path.resolve(process.argv[2]), Number(process.argv[3])];
const site = path.join(build, "site");
const BUDGET = 100 * 1000;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const work = fs.mkdtempSync(path.join(os.tmpdir(), "tictactoe-bench-"));

// What the page's files weigh, each gzipped as a server would send it, and what a first visit
// downloads in all: served, the module itself, and the worker, the manifest and the icons that
// a browser installs the page with (not the ones for a mask or an Apple device); from the disk,
// the script that carries the module, and none of those.
function sizes() {
  const files = fs.readdirSync(site).map((name) => {
    const data = fs.readFileSync(path.join(site, name));
    return { name, bytes: data.length, gzipped: zlib.gzipSync(data, { level: 9 }).length };
  });
  console.log("| file | bytes | gzipped |\n| --- | --- | --- |");
  for (const file of files.sort((a, b) => b.gzipped - a.gzipped)) {
    console.log(`| ${file.name} | ${file.bytes} | ${file.gzipped} |`);
  }
  const installing = /^(sw\.js|manifest\.webmanifest|.*\.png)$/;
  for (const [way, loads] of [["served", (name) => name !== "tictactoe-module.js" && !/^icon-maskable|^apple-touch/.test(name)],
    ["from the disk", (name) => !name.endsWith(".wasm") && !installing.test(name)]]) {
    const total = files.filter((file) => loads(file.name)).reduce((sum, file) => sum + file.gzipped, 0);
    const budget = way === "served" ? ` (a first visit's budget, ${BUDGET}: ${total <= BUDGET ? "within" : "OVER"})` : "";
    console.log(`| all, ${way} | | ${total}${budget} |`);
  }
  console.log();
}

// The floor: a terminal emulator alone, xterm.js as npm ships it (the tests install it for this),
// opened as a page, drawing the game's first screen and nothing more.
function floorPage() {
  const dir = path.join(work, "floor");
  fs.mkdirSync(dir);
  const xterm = path.join(build, "tests", "npm", "node_modules", "@xterm", "xterm");
  const screen = firstScreen(cases(path.join(__dirname, "..", "tests", "e2e", "cases")).transcript("quit-at-once"));
  fs.copyFileSync(path.join(xterm, "lib", "xterm.js"), path.join(dir, "xterm.js"));
  fs.copyFileSync(path.join(xterm, "css", "xterm.css"), path.join(dir, "xterm.css"));
  fs.copyFileSync(path.join(__dirname, "..", "web", "style.css"), path.join(dir, "style.css"));
  fs.writeFileSync(
    path.join(dir, "index.html"),
    `<!doctype html><html><head><meta charset="utf-8"><link rel="stylesheet" href="xterm.css">
<link rel="stylesheet" href="style.css"></head><body><main><div id="terminal"></div></main>
<script src="xterm.js"></script><script>
const terminal = new Terminal({ cols: 64, rows: 32, convertEol: true });
terminal.open(document.getElementById("terminal"));
terminal.write(${JSON.stringify(screen)});
</script></body></html>`,
  );
  return pathToFileURL(path.join(dir, "index.html")).href;
}

// Runs in the page: the text it shows, on the game's screen once the page has been painted (the
// page holds its first paint until the screen and the keys are there), or in the floor's
// terminal.
function shown() {
  const screen = document.getElementById("screen");
  if (screen !== null) {
    return performance.getEntriesByName("first-contentful-paint").length > 0 ? screen.innerText : "";
  }
  return [...document.querySelectorAll(".xterm-rows > div")].map((row) => row.textContent).join("\n");
}
// When it was: for the game's page its first paint, for the floor's now.
const paintedAt = "(document.getElementById('screen') ? performance.getEntriesByName('first-contentful-paint')[0].startTime : performance.now())";

// One load, prepare(page) first where given: the milliseconds from the start of navigation until
// the board and the first prompt show, and for the game until a move typed at that moment is
// answered (the next prompt, for O), the page's layout shifts, and the bytes it downloaded.
async function load(browser, url, prepare = async () => {}, answer = false) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(countShifts);
  await prepare(page);
  const loaded = page.goto(url, { timeout: 120000 });
  const showing = await (await page.waitForFunction(`/7 +\\| +8 +\\| +9[^]*:\\s*$/.test((${shown})()) && ${paintedAt}`,
    { polling: 10, timeout: 120000 })).jsonValue();
  let answered = null;
  if (answer) {
    await page.keyboard.type("5");
    await page.keyboard.press("Enter");
    answered = await (await page.waitForFunction(`(${shown})().includes("Player O") && performance.now()`,
      { polling: 10, timeout: 120000 })).jsonValue();
  }
  await loaded;
  const { shifts, bytes } = await page.evaluate(() => ({
    shifts: window.shifts,
    bytes: performance.getEntriesByType("navigation").concat(performance.getEntriesByType("resource"))
      .reduce((sum, entry) => sum + entry.transferSize, 0),
  }));
  await page.close();
  return { shown: showing, answered, shifts, bytes };
}

// The two pages served over http on 127.0.0.1, gzipped as a server would send them: the game's
// site under /game/, the floor under /floor/.
async function serveBoth(floorDir) {
  const roots = { game: site, floor: floorDir };
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json", ".png": "image/png", ".svg": "image/svg+xml" };
  const server = http.createServer((request, response) => {
    const [, root, rest] = new URL(request.url, "http://127.0.0.1").pathname.match(/^\/([a-z]+)\/(.*)$/) ?? [];
    const file = roots[root] && path.join(roots[root], rest === "" ? "index.html" : rest);
    if (!file || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream", "Content-Encoding": "gzip" });
    response.end(zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, origin: `http://127.0.0.1:${server.address().port}/` };
}

// A phone on a slow network, as Lighthouse's mobile setting has it (Slow 4G: 150 ms, 1.6 Mbit/s
// down, 750 kbit/s up), or on a very slow one (2 s, 400 kbit/s both ways), with a processor four
// times slower; each load a first visit.
const phone = (network) => async (page) => {
  await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
  await page.setCacheEnabled(false);
  await page.setBypassServiceWorker(true);
  await page.emulateNetworkConditions(network);
  await page.emulateCPUThrottling(4);
};
const SLOW_4G = { download: 1.6e6 / 8, upload: 750e3 / 8, latency: 150 };
const VERY_SLOW = { download: 400e3 / 8, upload: 400e3 / 8, latency: 2000 };

async function pageTimes() {
  const browser = await puppeteer.launch(chromium(path.join(work, "chromium")));
  const floorUrl = floorPage();
  const { server, origin } = await serveBoth(path.dirname(new URL(floorUrl).pathname));
  for (const [way, urls, prepare, count] of [
    ["from the disk", { floor: floorUrl, game: pathToFileURL(path.join(site, "index.html")).href }, undefined, runs],
    ["served, on Slow 4G", { floor: `${origin}floor/`, game: `${origin}game/` }, phone(SLOW_4G), runs],
    ["served, on a very slow network", { floor: `${origin}floor/`, game: `${origin}game/` }, phone(VERY_SLOW),
      Math.max(1, Math.ceil(runs / 3))],
  ]) {
    const loads = { floor: [], game: [] };
    await load(browser, urls.game, prepare); // a first load warms the browser for both
    for (let i = 0; i < count; i++) {
      for (const kind of ["floor", "game"]) {
        loads[kind].push(await load(browser, urls[kind], prepare, kind === "game"));
      }
    }
    const floor = median(loads.floor.map((one) => one.shown));
    const of = (kind, what) => median(loads[kind].map((one) => one[what]));
    console.log(`Opening the page, ${way}: median of ${count} loads each, interleaved:\n`);
    console.log("| page | board shown | / floor | a move typed then, answered | / floor | layout shift | bytes |");
    console.log("| --- | --- | --- | --- | --- | --- | --- |");
    console.log(`| xterm.js alone, drawing the first screen (floor) | ${floor.toFixed(1)} ms | 1.00 | | | ${of("floor", "shifts").toFixed(3)} | ${of("floor", "bytes")} |`);
    console.log(`| the game | ${of("game", "shown").toFixed(1)} ms | ${(of("game", "shown") / floor).toFixed(2)} | ` +
      `${of("game", "answered").toFixed(1)} ms | ${(of("game", "answered") / floor).toFixed(2)} | ` +
      `${of("game", "shifts").toFixed(3)} | ${of("game", "bytes")} |\n`);
  }
  await browser.close();
  await lighthouseScores(`${origin}game/`, Math.max(1, Math.ceil(runs / 3)));
  server.close();
}

// Lighthouse's audit of the served page's performance, with its mobile settings (a slow phone on
// Slow 4G, simulated), in a Chromium started afresh for each run as its command line does. The
// score moves between runs on one machine, its total blocking time most, so each run is shown.
async function lighthouseScores(url, count) {
  const { default: lighthouse } = await esModule("lighthouse");
  const metrics = [["first-contentful-paint", "first contentful paint"], ["largest-contentful-paint", "largest contentful paint"],
    ["total-blocking-time", "total blocking time"], ["speed-index", "speed index"]];
  console.log(`Lighthouse's performance audit, as on a phone, served: ${count} runs:\n`);
  console.log(`| run | performance | ${metrics.map(([, name]) => name).join(" | ")} | layout shift |`);
  console.log(`| --- | --- | ${metrics.map(() => "---").join(" | ")} | --- |`);
  for (let i = 1; i <= count; i++) {
    const chrome = await lighthouseChromium();
    try {
      const { lhr } = await lighthouse(url, { port: chrome.port, output: "json", logLevel: "error", onlyCategories: ["performance"] });
      const value = (id) => lhr.audits[id].numericValue;
      console.log(`| ${i} | ${Math.round(lhr.categories.performance.score * 100)} | ` +
        `${metrics.map(([id]) => `${value(id).toFixed(0)} ms`).join(" | ")} | ${value("cumulative-layout-shift").toFixed(3)} |`);
    } finally {
      await chrome.kill();
    }
  }
  console.log();
}

// An empty command module: a memory and a _start that returns at once.
const EMPTY = Uint8Array.from([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version 1
  0x01, 0x04, 0x01, 0x60, 0x00, 0x00, // types: () -> ()
  0x03, 0x02, 0x01, 0x00, // functions: one of type 0
  0x05, 0x03, 0x01, 0x00, 0x01, // memories: one of one page
  0x07, 0x13, 0x02, 0x06, ..."_start".split("").map((c) => c.charCodeAt(0)), 0x00, 0x00,
  0x06, ..."memory".split("").map((c) => c.charCodeAt(0)), 0x02, 0x00, // exports
  0x0a, 0x04, 0x01, 0x02, 0x00, 0x0b, // code: an empty body
]);

function programTimes() {
  const empty = path.join(work, "empty.wasm");
  fs.writeFileSync(empty, EMPTY);
  const run = path.join(__dirname, "..", "scripts", "wasi-run");
  const draw = "1 2 3 5 4 6 8 7 9\n\n"; // nine moves, ten screens
  const times = { empty: [], game: [] };
  for (let i = 0; i < runs; i++) {
    for (const [kind, module, input] of [["empty", empty, ""], ["game", path.join(build, "tictactoe.wasm"), draw]]) {
      const start = process.hrtime.bigint();
      const done = spawnSync(run, [module], { input });
      times[kind].push(Number(process.hrtime.bigint() - start) / 1e6);
      if (done.status !== 0) {
        throw new Error(`${kind}: exit status ${done.status}`);
      }
    }
  }
  const floor = median(times.empty);
  console.log(`A whole game (a draw) under scripts/wasi-run, median of ${runs} runs each, interleaved:\n`);
  console.log("| program | time | time / floor |\n| --- | --- | --- |");
  console.log(`| an empty module (floor) | ${floor.toFixed(1)} ms | 1.00 |`);
  console.log(`| the game | ${median(times.game).toFixed(1)} ms | ${(median(times.game) / floor).toFixed(2)} |`);
}

(async () => {
  sizes();
  await pageTimes();
  programTimes();
  fs.rmSync(work, { recursive: true, force: true });
})();
