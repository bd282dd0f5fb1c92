// The page in a real browser without a window, Debian's Chromium or Firefox ESR (TICTACTOE_BROWSER=
// firefox) through puppeteer-core: every transcript typed key by key, from a local server and
// from the disk, and a game from the keypad; in Chromium also the page's own keys, buttons,
// layout, accessibility and colours, which need its emulation of touch and colour schemes.
// The game's bytes are seen by wrapping fd_write in the imports that the page hands to
// WebAssembly; they must equal the terminal transcript, the page's terminal turning LF into
// CR LF itself.
//   [TICTACTOE_BROWSER=firefox] node page-test.js SITE_DIR CASES_DIR     (puppeteer-core on NODE_PATH)
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { execFileSync } = require("node:child_process");
const puppeteer = require("puppeteer-core");

const [site, cases] = process.argv.slice(2).map((dir) => path.resolve(dir));
// The engine: chromium, or firefox, which plays the transcripts and the keypad; the layout,
// touch, keyboard, screen-reader and colour cases need Chromium's emulation.
const engine = process.env.TICTACTOE_BROWSER ?? "chromium";
const chromiumOnly = { skip: engine !== "chromium" && "needs Chromium's emulation" };
const { BOUND, cases: caseFiles, chromium, countShifts, expand, firstScreen, lastBoard, prompted, recordGames, rowsShowing, serve,
  settled, shownRows, text, unlike, words } = require("./common.js");
const { caseNames, input, transcript } = caseFiles(cases);


let browser;
let server;
let origin;

before(async () => {
  ({ server, origin } = await serve(site));
  browser = await puppeteer.launch(
    engine === "firefox"
      ? {
          browser: "firefox",
          executablePath: process.env.FIREFOX ?? "/usr/lib/firefox-esr/firefox-esr",
          headless: true,
          userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), "tictactoe-firefox-")),
          // Nothing that reaches for a network this machine may not have.
          extraPrefsFirefox: { "app.update.enabled": false, "network.captive-portal-service.enabled": false,
            "browser.safebrowsing.malware.enabled": false, "browser.safebrowsing.phishing.enabled": false },
        }
      : chromium(),
  );
});

const servers = []; // the servers of single tests, ended here should a test fail

after(async () => {
  await browser?.close();
  server?.close();
  for (const other of servers) {
    other.closeAllConnections();
    other.close();
  }
});

// Opens the page at url, index.html of the site by default; each problem it has is kept.
async function open({ url = origin, width = 1024, height = 768, scheme = "dark", touch = false, scale = 1 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch: touch, isMobile: touch, deviceScaleFactor: scale });
  if (engine === "chromium") {
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
  }
  const problems = [];
  const base = url.replace(/index\.html$/, "");
  page.on("console", (message) => message.type() === "error" && problems.push(`console: ${message.text()}`));
  page.on("pageerror", (error) => problems.push(`error: ${error.message}`));
  page.on("request", (request) => request.url().startsWith(base) || problems.push(`request: ${request.url()}`));
  await page.evaluateOnNewDocument(recordGames);
  await page.goto(url);
  await prompted(page, 1);
  await page.focus(".xterm-helper-textarea");
  return { page, problems };
}

// Runs body(page) on the page freshly opened with options, then checks that it had no problem.
async function withPage(options, body) {
  const { page, problems } = await open(options);
  await body(page);
  assert.deepEqual(problems, []);
  await page.close();
}

const gameOutput = (page, index = 0) => page.evaluate((i) => window.games[i].output, index);
// Waits for game index (once it has started) to write text, the times-th time where times is
// given, as the last thing it wrote. Where the game waits for input having written anything
// else, it fails at once, showing the end of the output.
async function waitsFor(page, text, index = 0, times = 0) {
  const written = (output) => output.endsWith(text) && (times === 0 || output.split(text).length - 1 === times);
  await page.waitForFunction(
    (t, i, n) => {
      const game = window.games[i];
      return game !== undefined && (game.waiting || (game.output.endsWith(t) && (n === 0 || game.output.split(t).length - 1 === n)));
    },
    { timeout: BOUND }, text, index, times);
  const output = await gameOutput(page, index);
  assert.ok(written(output), `game ${index} waits for input after ${JSON.stringify(output.slice(-120))}, not after ` +
    `${JSON.stringify(text)}${times ? ` written ${times} times` : ""}`);
}
const statusText = (page) => page.$eval("#status", (status) => status.textContent);
const AT_FAREWELL = "The game is over. Press Enter or New game to play another.";
const ended = (page) => page.waitForSelector("#new-game:not([hidden])", { timeout: BOUND });
const rows = (page) =>
  page.$$eval(".xterm-rows > div", (divs) => divs.map((div) => div.textContent.replace(/\u00a0/g, " ").trimEnd()));

// Whether the terminal comes to show a row for which shown(row) holds, within the bound.
async function showsRow(page, shown) {
  for (const deadline = Date.now() + BOUND; Date.now() < deadline; await new Promise((r) => setTimeout(r, 50))) {
    if ((await rows(page)).some(shown)) {
      return true;
    }
  }
  return false;
}

async function control(page, key) {
  await page.keyboard.down("Control");
  await page.keyboard.press(key);
  await page.keyboard.up("Control");
}

// Pastes text into the terminal, as the browser's Paste does.
const paste = (page, text) =>
  page.$eval(
    ".xterm-helper-textarea",
    (area, pasted) => {
      const data = new DataTransfer();
      data.setData("text/plain", pasted);
      area.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    },
    text,
  );

// Types text as a person would, key by key; control characters with Ctrl. A tab, which the Tab
// key would take to the next control, is pasted.
async function type(page, keys) {
  for (const key of keys) {
    if (key === "\n") {
      await page.keyboard.press("Enter");
    } else if (key === "\t") {
      await paste(page, "\t");
    } else if (key < " ") {
      await control(page, `Key${String.fromCharCode(key.charCodeAt(0) + 64)}`);
    } else {
      await page.keyboard.type(key);
    }
  }
}

// The end of input, as Ctrl-D on an empty line gives it, as often as the game still reads.
async function endInput(page) {
  for (let i = 0; i < 3; i++) {
    await control(page, "KeyD");
  }
  await ended(page);
}


// The fresh board's lines, as the terminal shows them.
const freshBoard = () => lastBoard(transcript("quit-at-once")).slice(3, 14);


// Each case typed in, its output and last board checked. Where the game has written its whole
// transcript before the last key, it waits at its farewell for that Enter, which starts the next
// game; otherwise the input ends there, and New game starts the next one.
const playsEveryCase = (url) =>
  withPage({ url }, async (page) => {
    for (const name of caseNames) {
      const games = await page.evaluate(() => window.games.length);
      const keys = input(name);
      await type(page, keys.slice(0, -1));
      const atFarewell = (await settled(() => gameOutput(page, games - 1))) === transcript(name);
      if (!atFarewell) {
        await type(page, keys.slice(-1));
        await endInput(page);
      }
      const output = await gameOutput(page, games - 1);
      assert.equal(output, transcript(name), `${name}: the game's output`);
      assert.deepEqual(await rowsShowing(() => rows(page), lastBoard(output)), lastBoard(output), `${name}: the board on the page`);
      if (atFarewell) {
        assert.equal(keys.slice(-1), "\n", `${name}: the farewell waits for Enter`);
        await type(page, "\n");
      } else {
        await page.click("#new-game");
      }
      await prompted(page, games + 1);
      await page.focus(".xterm-helper-textarea");
    }
  });

test("every transcript, typed into the page from a server", () => playsEveryCase(origin));

test("every transcript, typed into the page opened from the disk", () =>
  playsEveryCase(pathToFileURL(path.join(site, "index.html")).href));

test("Backspace erases the last character typed, and nothing on an empty line", chromiumOnly, () =>
  withPage({}, async (page) => {
    await page.keyboard.press("Backspace");
    await type(page, "4");
    await page.keyboard.press("Backspace");
    await type(page, "5\n-\n");
    await endInput(page);
    assert.equal(await gameOutput(page), transcript("lone-sign-on-second-turn"));
  }));

test("a pasted text is typed in as it stands, answering prompt after prompt", chromiumOnly, () =>
  withPage({}, async (page) => {
    await paste(page, input("win-on-top-row"));
    await ended(page);
    assert.equal(await gameOutput(page), transcript("win-on-top-row"));
  }));

test("what is typed ahead and not yet read shows after the game's prompt, and Backspace erases it and nothing else", chromiumOnly, () =>
  withPage({}, async (page) => {
    const prompt = text("prompt", "X").trim();
    await paste(page, "5\n3\n1");
    await waitsFor(page, text("prompt", "X"), 0, 2);
    assert.ok(await showsRow(page, (row) => row === ` ${prompt} 1`), "the 1 typed ahead is not shown after the prompt");
    await page.keyboard.press("Backspace");
    await type(page, "2");
    assert.ok(await showsRow(page, (row) => row === ` ${prompt} 2`), "Backspace erased more than the 1");
    await type(page, "\n");
    await waitsFor(page, text("prompt", "O"));
    const board = lastBoard(await gameOutput(page));
    assert.equal(board[4], expand("\t  1  |  X  |  O"), "the game did not read the 2 alone");
  }));

test("Ctrl-C ends the game as an interrupt does, with no farewell", chromiumOnly, () =>
  withPage({}, async (page) => {
    await type(page, "12\n");
    await waitsFor(page, text("range"));
    await control(page, "KeyC");
    await ended(page);
    const output = await gameOutput(page);
    assert.equal(output + text("farewell"), transcript("letter-at-message"));
    assert.match(await page.$eval("#status", (status) => status.textContent), /interrupted/);
    assert.ok(await showsRow(page, (row) => row.endsWith("^C")), "^C is shown where it was typed");
  }));

test("a new game starts a fresh module, from the button or with Enter", chromiumOnly, () =>
  withPage({}, async (page) => {
    await type(page, "5\n");
    await type(page, "0\n");
    await endInput(page);
    await page.keyboard.press("Enter");
    await prompted(page, 2);
    await type(page, "0\n");
    await endInput(page);
    await page.click("#new-game");
    await prompted(page, 3);
    await page.focus(".xterm-helper-textarea");
    await type(page, "1 5 2 9 3\n");
    await waitsFor(page, text("farewell"), 2);
    assert.equal(await gameOutput(page, 1), transcript("quit-at-once"));
    assert.equal(await gameOutput(page, 2), transcript("win-on-top-row"), "the fresh game starts from an empty board");
  }));

test("while the page loads, it says so, keeps every key typed or tapped for the game, and moves nothing", chromiumOnly, async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.evaluateOnNewDocument(recordGames);
  await page.evaluateOnNewDocument(countShifts);
  // The terminal's script comes slowly, as on a slow network, and on a first visit: no service
  // worker of an earlier test's serves it.
  await page.setBypassServiceWorker(true);
  await page.setRequestInterception(true);
  page.on("request", (request) =>
    request.url().endsWith("/xterm.js") ? setTimeout(() => request.continue(), 2000) : request.continue());
  // The page before its deferred scripts have run.
  const loaded = page.goto(origin);
  await page.waitForSelector("#keypad button", { timeout: BOUND });
  assert.equal(await statusText(page), "The game is loading.");
  assert.equal(await page.$eval("#keypad", (keypad) => keypad.getAttribute("aria-busy")), "true");
  await page.keyboard.type("4");
  await page.click('#keypad button[data-key="Backspace"]');
  await page.click('#keypad button[data-key="5"]');
  await page.click('#keypad button[data-key="Enter"]');
  await page.keyboard.type("0");
  await page.keyboard.press("Enter");
  await waitsFor(page, text("farewell"));
  assert.equal(await page.evaluate(() => window.games.length), 1);
  assert.equal(await gameOutput(page), transcript("white-space-skipped").slice(0, (await gameOutput(page)).length));
  assert.equal(await page.$eval("#keypad", (keypad) => keypad.hasAttribute("aria-busy")), false);
  const shifts = await page.evaluate(() => window.shifts);
  assert.ok(shifts <= 0.02, `the page moved while it loaded: a layout shift of ${shifts}`);
  assert.deepEqual(problems, []);
  await loaded;
  await page.close();
});

// The sizes that the page lays the game out at without a broken word: phones both ways, Firefox's
// default window, and 1280x800 at 200% zoom, which lays a page out in 640x400 CSS pixels.
const WORD_SIZES = [[320, 568], [390, 844], [844, 390], [740, 360], [800, 600], [640, 400]];

// Opens the page from a server of its own, serving as serve() is told (held files wait for its
// release()), on a first visit, without waiting for the page's load, which waits for the held
// files; Chromium counts the page's layout shifts in window.shifts.
async function openOwn(serving, { width = 390, height = 844, before = null } = {}) {
  const { server: own, origin: url, release } = await serve(site, serving);
  servers.push(own);
  const page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch: engine === "chromium", isMobile: engine === "chromium" });
  await page.evaluateOnNewDocument(recordGames);
  if (engine === "chromium") {
    await page.evaluateOnNewDocument(countShifts);
  }
  if (before !== null) {
    await page.evaluateOnNewDocument(before);
  }
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  const loaded = page.goto(url);
  await page.waitForSelector("#keypad button", { timeout: BOUND });
  const close = async () => {
    release();
    await loaded;
    await page.close();
    assert.deepEqual(problems, []);
  };
  return { page, release, close };
}
const openHeld = (held, size) => openOwn({ held }, size);

test("before the terminal's script has come, the page shows the game's first screen as the terminal then draws it, and nothing moves", async () => {
  for (const [width, height] of WORD_SIZES) {
    const size = `${width}x${height}`;
    const { page, release, close } = await openHeld(["xterm.js"], { width, height });
    const before = await page.evaluate(shownRows);
    assert.ok(before.first, `${size}: no first screen`);
    assert.equal(words(before.rows.map((row) => row.text).join(" ")), words(firstScreen(transcript("quit-at-once"))),
      `${size}: the first screen is not the game's`);
    release();
    await prompted(page, 1);
    await page.waitForFunction(() => document.getElementById("first-screen") === null, { timeout: BOUND });
    const after = await page.evaluate(shownRows);
    assert.deepEqual(unlike(before, after), [], `${size}: the terminal drew another screen`);
    if (engine === "chromium") {
      assert.equal(await page.evaluate(() => window.shifts), 0, `${size}: the page moved as the terminal took over`);
    }
    await close();
  }
});

test("the first paint is the first screen laid out, however slowly the page comes, and before it only what its head links is fetched", chromiumOnly, async () => {
  const { page, release, close } = await openOwn({ split: { "index.html": "</main>" } }, {
    before: () =>
      new MutationObserver((_, observer) => {
        if (document.documentElement.classList.contains("scripted")) {
          window.laidOut = performance.now();
          observer.disconnect();
        }
      }).observe(document, { attributes: true, attributeFilter: ["class"], subtree: true }),
  });
  // Time for the browser to paint what it has, the title above a page not laid out yet, where
  // nothing holds the first paint back.
  await new Promise((resolve) => setTimeout(resolve, 500));
  release();
  await prompted(page, 1);
  const { paint, laidOut, fetched } = await page.evaluate(() => ({
    paint: performance.getEntriesByName("first-contentful-paint")[0].startTime,
    laidOut: window.laidOut,
    fetched: performance.getEntriesByType("resource").map((entry) => ({ name: new URL(entry.name).pathname, start: entry.startTime })),
  }));
  assert.ok(laidOut < paint, `the first paint, at ${paint} ms, came before the first screen was laid out, at ${laidOut} ms`);
  const early = fetched.filter((entry) => entry.start < paint && !["/xterm.js", "/icon.svg"].includes(entry.name));
  assert.deepEqual(early.map((entry) => entry.name), [], "fetched before the first paint");
  await close();
});

test("keys typed and tapped before the game's module has come show at once, and reach the game as they were made", async () => {
  const { page, release, close } = await openHeld(["xterm.js", "tictactoe.wasm"]);
  const prompt = expand(text("prompt", "X").trim());
  const lastRows = async (count) => (await page.evaluate(shownRows)).rows.slice(-count).map((row) => row.text);
  await page.click('#keypad button[data-key="5"]');
  assert.ok((await lastRows(1))[0].endsWith(`${prompt.split(" ").pop()} 5`), "the tap does not show after the prompt");
  await page.click('#keypad button[data-key="Enter"]');
  await page.keyboard.type("3");
  await page.keyboard.press("Enter");
  await page.keyboard.type("1");
  const shown = await lastRows(3);
  assert.ok(shown[0].endsWith(" 5") && shown[1] === "3" && shown[2] === "1", `not the keys as made: ${JSON.stringify(shown)}`);
  release();
  // The third turn's prompt, for X again.
  await waitsFor(page, text("prompt", "X"), 0, 2);
  assert.equal(await page.evaluate(() => window.games.length), 1);
  const output = await gameOutput(page);
  assert.ok(output.endsWith(text("prompt", "X")), "X is not to move");
  assert.ok(!output.includes(text("range")) && !output.includes(text("taken")), "a key did not reach the game as made");
  assert.deepEqual(lastBoard(output).slice(3), freshBoard().map((row) => row.replace("5", "X").replace("3", "O")));
  assert.ok(await showsRow(page, (row) => row.endsWith(`${prompt.split(" ").pop()} 1`)), "the 1 not yet read is not after the prompt");
  await close();
});

test("with scripts off, the page shows the game's first screen and says that it needs JavaScript to play", chromiumOnly, async () => {
  const page = await browser.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(origin);
  assert.equal(await page.$eval("#first-screen", (pre) => pre.textContent), firstScreen(transcript("quit-at-once")));
  const shown = (selector) => page.$eval(selector, (element) => element.checkVisibility({ visibilityProperty: true }));
  assert.ok(await shown("#first-screen"), "the first screen is hidden");
  assert.match(await page.$eval("#no-script", (p) => p.textContent), /needs JavaScript/);
  assert.ok(await shown("#no-script"), "the page does not say that it needs JavaScript");
  assert.ok(!(await shown("#keypad")) && !(await shown("#status")), "the page offers keys that cannot play");
  await page.close();
});

test("served, the page can be installed, and after a first visit plays a whole game offline", chromiumOnly, () =>
  withPage({}, async (page) => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, [], "Chromium's installability check");
    const head = await page.evaluate(() => ({
      description: document.querySelector('meta[name="description"]')?.content ?? "",
      themes: document.querySelectorAll('meta[name="theme-color"]').length,
      touchIcon: document.querySelector('link[rel="apple-touch-icon"]')?.href ?? "",
    }));
    assert.ok(head.description.length > 50 && head.themes === 2 && head.touchIcon.endsWith(".png"), JSON.stringify(head));
    const manifest = JSON.parse(fs.readFileSync(path.join(site, "manifest.webmanifest"), "utf8"));
    assert.equal(manifest.display, "standalone");
    for (const [size, purpose] of [["192x192", undefined], ["512x512", undefined], ["512x512", "maskable"]]) {
      const icon = manifest.icons.find((entry) => entry.sizes === size && entry.purpose === purpose && entry.type === "image/png");
      assert.ok(icon && fs.existsSync(path.join(site, icon.src)), `no ${purpose ?? "plain"} icon of ${size}`);
    }
    await page.setOfflineMode(true);
    await page.reload();
    await prompted(page, 1);
    await page.focus(".xterm-helper-textarea");
    await type(page, "1 5 2 9 3\n");
    await waitsFor(page, text("farewell"));
    assert.equal(await gameOutput(page), transcript("win-on-top-row"));
    await page.setOfflineMode(false);
  }));

// The build's own writing of its service worker, from the worker's source, over site.
const writeWorker = (site) =>
  execFileSync(process.env.CMAKE ?? "cmake", [`-DSITE=${site}`, `-DWORKER=${path.join(__dirname, "..", "..", "web", "sw.js")}`,
    "-P", path.join(__dirname, "..", "..", "web", "worker.cmake")]);
const cacheOf = (site) => fs.readFileSync(path.join(site, "sw.js"), "utf8").match(/const CACHE = "([^"]*)"/)[1];

test("a build with one file changed over an old cache: a game in progress goes on, and the next visits have the new files alone", chromiumOnly, async () => {
  // The build as it is, and the next one, of the same release: one of its scripts changed, and
  // its worker written by the build.
  const builds = fs.mkdtempSync(path.join(os.tmpdir(), "tictactoe-builds-"));
  const [old, next] = ["old", "new"].map((name) => path.join(builds, name));
  fs.cpSync(site, old, { recursive: true });
  fs.cpSync(site, next, { recursive: true });
  fs.appendFileSync(path.join(next, "page.js"), '\nwindow.build = "next";\n');
  writeWorker(next);
  assert.notEqual(cacheOf(next), cacheOf(old), "the changed build's worker has the old cache's name");
  const served = path.join(builds, "served");
  fs.symlinkSync(old, served);
  // Each file fresh for ten minutes, as static hosts have it: the browser's cache still holds
  // the old build's files when the new one comes.
  const { server: buildServer, origin: buildOrigin } = await serve(builds, { headers: { "Cache-Control": "max-age=600" } });
  servers.push(buildServer);
  const cached = (page) => page.evaluate(async () => JSON.stringify(await caches.keys()));
  await withPage({ url: `${buildOrigin}served/` }, async (page) => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await type(page, "5\n");
    await waitsFor(page, text("prompt", "O"));
    fs.unlinkSync(served);
    fs.symlinkSync(next, served);
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
    });
    await page.waitForFunction(async (name) => JSON.stringify(await caches.keys()) === JSON.stringify([name]), { timeout: BOUND },
      cacheOf(next)).catch(async () => assert.fail(`the caches are ${await cached(page)}`));
    await type(page, "0\n");
    await waitsFor(page, text("farewell"));
    assert.equal(await page.evaluate(() => window.games.length), 1, "the game in progress was started again");
    assert.equal(await gameOutput(page), transcript("white-space-skipped"));
    await page.reload();
    await prompted(page, 1);
    assert.equal(await page.evaluate(() => window.build), "next", "the next visit does not have the new files");
  });
  // A returning player who only visits: the second visit finds the new worker, which takes the
  // new files while the player plays; the third has them.
  fs.unlinkSync(served);
  fs.symlinkSync(old, served);
  const holdsOnly = (page, name) =>
    page.waitForFunction(async (n) => JSON.stringify(await caches.keys()) === JSON.stringify([n]), { timeout: BOUND }, name)
      .catch(async () => assert.fail(`the caches are ${await cached(page)}, not ${name} alone`));
  await withPage({ url: `${buildOrigin}served/` }, async (page) => {
    await holdsOnly(page, cacheOf(old));
    fs.unlinkSync(served);
    fs.symlinkSync(next, served);
    await page.reload();
    await prompted(page, 1);
    await holdsOnly(page, cacheOf(next));
    await page.reload();
    await prompted(page, 1);
    assert.equal(await page.evaluate(() => window.build), "next", "the third visit does not have the new files");
  });
});

test("the keypad types into the game", () =>
  withPage({ width: 360, height: 740 }, async (page) => {
    for (const key of ["5", "Enter", "0", "Enter"]) {
      await page.click(`#keypad button[data-key="${key}"]`);
    }
    await endInput(page);
    assert.equal(await gameOutput(page), transcript("white-space-skipped"));
  }));

test("on phones, tablets and desktops, the first screen and every key are in the window, in legible text", chromiumOnly, async () => {
  const board = freshBoard();
  // Phones held sideways (480x320, 568x320) and a short upright one (320x480) among them.
  for (const [width, height, touch] of [[360, 640, true], [320, 568, true], [740, 360, true], [640, 360, true],
    [480, 320, true], [568, 320, true], [320, 480, true], [768, 1024, true], [1280, 800, false], [640, 400, false],
    [1024, 768, false]]) {
    await withPage({ width, height, touch }, async (page) => {
      const size = `${width}x${height}`;
      const layout = await page.evaluate(() => {
        const box = (element) => element.getBoundingClientRect().toJSON();
        return {
          font: parseFloat(getComputedStyle(document.querySelector(".xterm-rows")).fontSize),
          rows: [...document.querySelectorAll(".xterm-rows > div")].map((row) => ({
            text: row.textContent.replace(/\u00a0/g, " "),
            box: box(row),
          })),
          keys: [...document.querySelectorAll("#keypad button")].map(box),
          instructions: box(document.getElementById("instructions")),
          scrollWidth: document.documentElement.scrollWidth,
        };
      });
      // The text and the keys as large as the window leaves room for.
      assert.ok(layout.font >= (Math.min(width, height) >= 360 ? 14 : 12), `${size}: the terminal's text is ${layout.font} px`);
      if (width > height) {
        const shown = layout.instructions.width > 1 && layout.instructions.bottom <= height;
        assert.ok(shown, `${size}: the instructions are not shown`);
      }
      for (const row of layout.rows.filter((shown) => shown.text.trim() !== "")) {
        assert.ok(row.box.top >= 0 && row.box.bottom <= height, `${size}: "${row.text}" is outside the window`);
      }
      const texts = layout.rows.map((row) => row.text.trimEnd());
      for (const line of board) {
        assert.ok(texts.includes(line), `${size}: the board's line "${line}" is not on one row`);
      }
      // The prompt, on one row where the terminal is wide enough, broken between its words over
      // several elsewhere.
      const prompt = text("prompt", "X").trim();
      assert.ok(words(layout.rows.map((row) => row.text).join(" ")).includes(words(prompt)), `${size}: the prompt is not shown whole`);
      if (width >= 1024) {
        assert.ok(texts.includes(` ${prompt}`), `${size}: the prompt wraps`);
      }
      for (const key of layout.keys) {
        assert.ok(key.left >= 0 && key.right <= width && key.top >= 0 && key.bottom <= height, `${size}: a key is outside the window`);
        const least = height <= 480 ? 40 : 44;
        assert.ok(key.width >= least && key.height >= least, `${size}: a key is ${key.width}x${key.height}`);
      }
      assert.ok(layout.scrollWidth <= width, `${size}: the page scrolls sideways`);
      // At the farewell the status is whole, and clear of the terminal and the keypad.
      await type(page, "0\n");
      await waitsFor(page, text("farewell"));
      const boxes = await page.evaluate(() => {
        const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
        const status = document.querySelector("#status");
        return { status: box("#status"), newGame: box("#new-game"), terminal: box("#terminal"), keypad: box("#keypad"),
          clipped: status.scrollHeight > status.clientHeight + 1 || status.scrollWidth > status.clientWidth + 1 ||
            status.getBoundingClientRect().bottom > document.querySelector("#ending").getBoundingClientRect().bottom + 1 };
      });
      const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      assert.ok(!boxes.clipped, `${size}: the status is clipped ${JSON.stringify(boxes.status)}`);
      for (const other of ["terminal", "keypad"]) {
        for (const part of ["status", "newGame"]) {
          assert.ok(!overlap(boxes[part], boxes[other]), `${size}: ${part} overlaps the ${other}: ${JSON.stringify(boxes)}`);
        }
      }
    });
  }
});


test("at a 400% zoom (320x200 CSS pixels) nothing scrolls sideways, nothing is clipped and nothing overlaps", () =>
  withPage({ width: 320, height: 200, scale: engine === "chromium" ? 4 : 1 }, async (page) => {
    const faults = () =>
      page.evaluate(() => {
        const box = (element) => element.getBoundingClientRect();
        const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        const found = [];
        if (document.documentElement.scrollWidth > window.innerWidth) {
          found.push(`the page is ${document.documentElement.scrollWidth} px wide`);
        }
        const terminal = document.getElementById("terminal");
        if (document.querySelector(".xterm-screen").getBoundingClientRect().right > box(terminal).right) {
          found.push("the terminal's screen is wider than its box");
        }
        const parts = [terminal, ...document.querySelectorAll("#status, #new-game:not([hidden]), #keypad button")];
        for (const [i, part] of parts.entries()) {
          if (part.scrollWidth > part.clientWidth + 1 || part.scrollHeight > part.clientHeight + 1 || box(part).right > window.innerWidth) {
            found.push(`${part.id || part.textContent} is clipped`);
          }
          for (const other of parts.slice(i + 1).filter((o) => overlap(box(part), box(o)))) {
            found.push(`${part.id || part.textContent} overlaps ${other.id || other.textContent}`);
          }
        }
        return found;
      });
    assert.deepEqual(await faults(), [], "at the first prompt");
    assert.ok((await rows(page)).includes(freshBoard()[3]), "the board's rows are broken");
    await type(page, "0\n");
    await waitsFor(page, text("farewell"));
    assert.deepEqual(await faults(), [], "at the farewell");
  }));

const focused = (page) => page.evaluate(() => document.activeElement.className || document.activeElement.tagName);
const keypadTop = (page) => page.$eval("#keypad", (keypad) => keypad.getBoundingClientRect().top);


// The words the game writes, and what is typed and drawn besides: a row that holds anything else
// holds part of a word broken across two rows, or a "!" or ":" left alone at a row's start.
const gameWords = new Set(
  [text("title"), text("range"), text("taken"), text("draw"), text("farewell"), freshBoard().join(" "),
    ...["X", "O"].flatMap((mark) => [text("prompt", mark), text("win", mark)]), "X O | 0 1 2 3 4 5 6 7 8 9 10"]
    .join(" ").split(/\s+/).filter((word) => word !== ""),
);
const brokenWords = async (page) => (await rows(page)).flatMap((row) => row.split(/\s+/)).filter((word) => word !== "" && !gameWords.has(word));

test("no word of the game's is broken across rows, at any size, and a turned phone lays the screen out anew", async () => {
  for (const [width, height] of WORD_SIZES) {
    await withPage({ width, height, touch: engine === "chromium" }, async (page) => {
      const size = `${width}x${height}`;
      assert.deepEqual(await brokenWords(page), [], `${size}: the first screen`);
      // A taken cell, a number out of range, then a win and the farewell.
      for (const [keys, shown] of [["5\n5\n", text("taken")], ["10\n", text("range")], ["1\n4\n2\n7\n3\n", text("farewell")]]) {
        await type(page, keys);
        await waitsFor(page, shown);
        assert.deepEqual(await brokenWords(page), [], `${size}: after ${JSON.stringify(keys)}`);
      }
      await page.setViewport({ width: height, height: width, hasTouch: engine === "chromium", isMobile: engine === "chromium" });
      // The terminal is fitted to the turned window as it settles: the words come whole again.
      let broken;
      for (const deadline = Date.now() + BOUND; Date.now() < deadline; await new Promise((r) => setTimeout(r, 50))) {
        broken = await brokenWords(page);
        if (broken.length === 0 && (await page.evaluate(() => document.querySelector(".xterm-rows").children.length > 0))) {
          break;
        }
      }
      assert.deepEqual(broken, [], `${size}, turned: the screen laid out anew`);
    });
  }
});

test("the keypad types as keys do, Backspace and Enter included, opens no on-screen keyboard, and stays put", chromiumOnly, () =>
  withPage({ width: 360, height: 740 }, async (page) => {
    assert.equal(await page.$eval('#keypad [data-key="Backspace"]', (key) => key.getAttribute("aria-label")), "Backspace");
    assert.equal(await page.$eval(".xterm-helper-textarea", (area) => area.getAttribute("inputmode")), "none");
    const top = await keypadTop(page);
    const tap = (key) => page.click(`#keypad button[data-key="${key}"]`);
    for (const key of ["4", "Backspace", "5"]) {
      await tap(key);
    }
    assert.ok(await showsRow(page, (row) => row.endsWith("quit): 5")), "the 4 is not erased, or the 5 not shown");
    await tap("Enter");
    await waitsFor(page, text("prompt", "O"));
    await tap("0");
    await tap("Enter");
    await waitsFor(page, text("farewell"));
    assert.equal(await statusText(page), AT_FAREWELL);
    await tap("Enter");
    await prompted(page, 2);
    assert.equal(await gameOutput(page), transcript("white-space-skipped"));
    assert.equal(await keypadTop(page), top, "the keypad moved when the game ended");
  }));

test("at the farewell, Enter or New game starts the next game at once, and the typing goes to it", () =>
  withPage({}, async (page) => {
    const newGameShown = () => page.$eval("#new-game", (button) => !button.hidden);
    assert.equal(await newGameShown(), false, "New game is shown during a game");
    await type(page, "0\n");
    await waitsFor(page, text("farewell"));
    assert.equal(await statusText(page), AT_FAREWELL);
    assert.equal(await newGameShown(), true, "New game is not shown at the farewell");
    await page.click("#new-game");
    await prompted(page, 2);
    assert.equal(await newGameShown(), false, "New game is still shown in the next game");
    await type(page, "5\n0\n");
    await waitsFor(page, text("farewell"), 1);
    await page.keyboard.press("Enter");
    await prompted(page, 3);
    assert.equal(await newGameShown(), false, "New game is still shown in the game after");
    await type(page, "1 5 2 9 3\n");
    await waitsFor(page, text("farewell"), 2);
    assert.equal(await gameOutput(page, 0), transcript("quit-at-once"));
    assert.equal(await gameOutput(page, 2), transcript("win-on-top-row"), "the third game did not get the typing, or not from an empty board");
  }));

test("with a keypad key or New game focused, digits, Backspace and Enter go to the game; Space presses the key", chromiumOnly, () =>
  withPage({}, async (page) => {
    await page.focus('#keypad [data-key="7"]');
    await page.keyboard.press("4");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("5");
    await page.keyboard.press("Enter");
    await waitsFor(page, text("prompt", "O"));
    await page.keyboard.press("Space");
    await page.keyboard.press("Enter");
    await waitsFor(page, text("prompt", "X"));
    // X took 5, typed with the key focused; O took 7, the key pressed with Space.
    const board = lastBoard(await gameOutput(page));
    assert.deepEqual([board[8], board[12]], [expand("\t  4  |  X  |  6"), expand("\t  O  |  8  |  9")]);
  }));

test("the terminal shows a focus ring while the typing goes to it", chromiumOnly, () =>
  withPage({}, async (page) => {
    const ring = () => page.$eval("#terminal", (element) => getComputedStyle(element).outlineStyle);
    assert.notEqual(await ring(), "none");
    await page.keyboard.press("Tab");
    assert.equal(await ring(), "none");
  }));

test("Tab and Shift+Tab leave the terminal and come back; a click elsewhere gives the typing back", chromiumOnly, () =>
  withPage({}, async (page) => {
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.tagName), "BUTTON");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    assert.equal(await focused(page), "xterm-helper-textarea");
    await page.keyboard.press("Tab");
    await page.click("h1");
    assert.equal(await focused(page), "xterm-helper-textarea");
    await type(page, "5\n");
    await waitsFor(page, text("prompt", "O"));
  }));

test("Ctrl+V pastes rather than typing a control character; Ctrl+C over a selection copies", chromiumOnly, () =>
  withPage({}, async (page) => {
    await control(page, "KeyV");
    await type(page, "5\n");
    await waitsFor(page, text("prompt", "O"));
    assert.ok(!(await rows(page)).some((row) => row.includes("^V")), "Ctrl+V was echoed");
    const title = await page.$(".xterm-rows > div:nth-child(2)");
    const box = await title.boundingBox();
    await page.mouse.move(box.x + 5, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 5 });
    await page.mouse.up();
    await control(page, "KeyC");
    await page.focus(".xterm-helper-textarea");
    await type(page, "0\n");
    await waitsFor(page, text("farewell"));
    assert.equal(await statusText(page), AT_FAREWELL, "Ctrl+C over a selection interrupted the game");
  }));

test("a screen reader finds the page's parts by name, and hears each move once, briefly, in words", chromiumOnly, () =>
  withPage({}, async (page) => {
    const parts = [];
    const walk = (node) => {
      parts.push(`${node.role} ${node.name}`);
      (node.children ?? []).forEach(walk);
    };
    walk(await page.accessibility.snapshot({ interestingOnly: false }));
    for (const part of ["heading Tic-tac-toe", "group Keypad", "button Backspace", "button Enter", "status ",
      "textbox Your move: type a cell number, then Enter"]) {
      assert.ok(parts.includes(part), `the accessibility tree has no ${part}: ${parts.join(", ")}`);
    }
    // Browse mode reads the screen once, in words: no row of the terminal is in the tree.
    assert.ok(!parts.some((part) => /TIC TAC TOE|\||-----/.test(part)), `the tree holds the terminal's rows: ${parts.join(", ")}`);
    const region = () => page.$eval("#spoken", (spoken) => spoken.textContent);
    // heard(SAID, BOARD): the region comes to say SAID, after BOARD where a new screen was drawn.
    const heard = async (said, board) => {
      const expected = board === undefined ? words(said) : `${board} ${words(said)}`;
      await page.waitForFunction((t) => document.querySelector("#spoken").textContent === t, { timeout: BOUND }, expected)
        .catch(async () => assert.fail(`heard "${await region()}", not "${expected}"`));
      assert.ok(expected.length <= 200, `${expected.length} characters for one move`);
      assert.ok(!/TIC TAC TOE|Quelmorvath|\||---/.test(expected));
    };
    await heard(text("prompt", "X"), "X holds none. O holds none. Free: 1, 2, 3, 4, 5, 6, 7, 8, 9.");
    // One answer at a time, as a player hears them: O takes 1, 2 and 4, X takes 9, 3 and 7 and wins.
    const steps = [["12", text("range")], ["5", text("prompt", "O"), "X holds 5. O holds none. Free: 1, 2, 3, 4, 6, 7, 8, 9."],
      ["5", text("taken")], ["1", text("prompt", "X"), "X holds 5. O holds 1. Free: 2, 3, 4, 6, 7, 8, 9."],
      ["9", text("prompt", "O"), "X holds 5, 9. O holds 1. Free: 2, 3, 4, 6, 7, 8."],
      ["2", text("prompt", "X"), "X holds 5, 9. O holds 1, 2. Free: 3, 4, 6, 7, 8."],
      ["3", text("prompt", "O"), "X holds 3, 5, 9. O holds 1, 2. Free: 4, 6, 7, 8."],
      ["4", text("prompt", "X"), "X holds 3, 5, 9. O holds 1, 2, 4. Free: 6, 7, 8."],
      ["7", text("win", "X") + text("farewell"), "X holds 3, 5, 7, 9. O holds 1, 2, 4. Free: 6, 8."]];
    // What the live regions say, in the order they say it.
    await page.evaluate(() => {
      window.said = [];
      const observer = new MutationObserver((changes) => changes.forEach((change) => window.said.push(change.target.id)));
      for (const region of document.querySelectorAll("[aria-live]")) {
        observer.observe(region, { childList: true });
      }
    });
    for (const [typed, said, board] of steps) {
      await type(page, `${typed}\n`);
      await heard(said, board);
    }
    await page.waitForFunction((t) => document.getElementById("status").textContent === t, { timeout: BOUND }, AT_FAREWELL);
    const said = await page.evaluate(() => window.said);
    assert.deepEqual(said.slice(-2), ["spoken", "status"], `the result is not heard before the status: ${said.join(", ")}`);
  }));

// axe-core, the field's own checker of a page's accessibility, put into the page from the tests'
// packages.
const axeSource = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

test("axe-core finds no fault on phones and desktops, in both schemes, at the first prompt, the farewell and after a game", chromiumOnly, async () => {
  for (const [width, height] of [[320, 568], [390, 844], [844, 390], [1280, 800]]) {
    for (const scheme of ["dark", "light"]) {
      await withPage({ width, height, scheme, touch: width < 1280 }, async (page) => {
        await page.evaluate(axeSource);
        const check = async (moment) => {
          const violations = await page.evaluate(async () =>
            (await window.axe.run(document, { resultTypes: ["violations"] })).violations.map(
              (violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(" ")).join(", ")}`,
            ),
          );
          assert.deepEqual(violations, [], `${width}x${height}, ${scheme}, ${moment}`);
        };
        await check("at the first prompt");
        await type(page, "0\n");
        await waitsFor(page, text("farewell"));
        await check("at the farewell");
        await endInput(page);
        await check("after a game");
      });
    }
  }
});

// The contrast of two CSS colours, as WCAG 2.1 reckons it.
function contrast(first, second) {
  const luminance = (colour) => {
    const [r, g, b] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
      const s = Number(c) / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

test("the page and the terminal follow the colour scheme, with text at 4.5:1 and controls at 3:1", chromiumOnly, async () => {
  const backgrounds = [];
  for (const scheme of ["dark", "light"]) {
    await withPage({ scheme }, async (page) => {
      const colours = await page.evaluate(() => {
        const style = (selector) => getComputedStyle(document.querySelector(selector));
        return {
          page: style("body").backgroundColor,
          text: style("body").color,
          border: style("#keypad button").borderTopColor,
          edge: style("#terminal").borderTopColor,
          terminal: style(".xterm-scrollable-element").backgroundColor,
          terminalText: style(".xterm-rows").color,
        };
      });
      assert.ok(contrast(colours.text, colours.page) >= 4.5, `${scheme}: the page's text ${JSON.stringify(colours)}`);
      assert.ok(contrast(colours.border, colours.page) >= 3, `${scheme}: the keys' borders ${JSON.stringify(colours)}`);
      assert.ok(contrast(colours.edge, colours.page) >= 3, `${scheme}: the terminal's edge ${JSON.stringify(colours)}`);
      assert.ok(contrast(colours.terminalText, colours.terminal) >= 4.5, `${scheme}: the terminal ${JSON.stringify(colours)}`);
      backgrounds.push(colours.page, colours.terminal);
    });
  }
  assert.notEqual(backgrounds[0], backgrounds[2], "the page ignores the colour scheme");
  assert.notEqual(backgrounds[1], backgrounds[3], "the terminal ignores the colour scheme");
});

test("where the system forces its colours, the cursor, the focus rings and the controls stay visible, in both schemes", chromiumOnly, async () => {
  for (const scheme of ["dark", "light"]) {
    await withPage({ scheme }, async (page) => {
      // puppeteer's own emulation does not know forced colours; Chromium's does.
      const session = await page.createCDPSession();
      await session.send("Emulation.setEmulatedMedia",
        { features: [{ name: "prefers-color-scheme", value: scheme }, { name: "forced-colors", value: "active" }] });
      const colours = () =>
        page.evaluate(() => {
          const style = (selector) => getComputedStyle(document.querySelector(selector));
          return {
            page: style("body").backgroundColor,
            terminal: style(".xterm-rows").backgroundColor === "rgba(0, 0, 0, 0)" ? style("#terminal").backgroundColor
              : style(".xterm-rows").backgroundColor,
            cursor: style(".xterm-cursor").backgroundColor,
            ring: style("#terminal").outlineStyle === "none" ? null : style("#terminal").outlineColor,
            key: style("#keypad button").borderTopColor,
            keyText: style("#keypad button").color,
            keyBackground: style("#keypad button").backgroundColor,
          };
        });
      const seen = await colours();
      const what = `${scheme}: ${JSON.stringify(seen)}`;
      assert.ok(contrast(seen.cursor, seen.terminal) >= 3, `${what}: the cursor`);
      assert.ok(seen.ring !== null && contrast(seen.ring, seen.page) >= 3, `${what}: the terminal's focus ring`);
      assert.ok(contrast(seen.key, seen.page) >= 3 && contrast(seen.keyText, seen.keyBackground) >= 4.5, `${what}: the keys`);
      await page.keyboard.press("Tab");
      const ring = await page.evaluate(() => {
        const style = getComputedStyle(document.activeElement);
        return style.outlineStyle === "none" ? null : style.outlineColor;
      });
      assert.ok(ring !== null && contrast(ring, seen.page) >= 3, `${what}: a key's focus ring ${ring}`);
    });
  }
});

test("control characters echo as ^A and reach the game; Backspace takes back both columns", chromiumOnly, () =>
  withPage({}, async (page) => {
    await type(page, "5\x01");
    assert.ok(await showsRow(page, (row) => row.endsWith("(0 to quit): 5^A")), "Ctrl+A is not shown as ^A");
    await page.keyboard.press("Backspace");
    assert.ok(await showsRow(page, (row) => row.endsWith("(0 to quit): 5")), "Backspace did not erase the ^A");
    await type(page, "\n\x01\n");
    await waitsFor(page, text("farewell"));
    assert.equal(await gameOutput(page), transcript("lone-sign-on-second-turn"), "^A reached the game as a letter");
  }));

test("cursor and function keys put nothing on the line", chromiumOnly, () =>
  withPage({}, async (page) => {
    for (const key of ["ArrowLeft", "ArrowUp", "ArrowDown", "Home", "End", "F1", "PageUp", "Delete"]) {
      await page.keyboard.press(key);
    }
    await type(page, "5\n");
    await waitsFor(page, text("prompt", "O"));
  }));

test("a line of 2000 characters reaches the game whole", chromiumOnly, () =>
  withPage({}, async (page) => {
    await paste(page, `${" ".repeat(1995)}5\n`);
    await waitsFor(page, text("prompt", "O"));
    await paste(page, `${"0".repeat(1999)}\n`);
    await waitsFor(page, text("farewell"));
  }));

test("on large screens the font grows with the room, up to 24 px, with every line on one row", chromiumOnly, async () => {
  for (const [width, height, least] of [[1280, 800, 18], [1920, 1080, 24]]) {
    await withPage({ width, height }, async (page) => {
      const font = await page.$eval(".xterm-rows", (shown) => parseFloat(getComputedStyle(shown).fontSize));
      assert.ok(font >= least && font <= 24, `${width}x${height}: the terminal's text is ${font} px`);
      assert.ok((await rows(page)).includes(expand(text("title"))), `${width}x${height}: the title is not on one row`);
    });
  }
});

test("the font is fitted again when the window changes size", chromiumOnly, () =>
  withPage({ width: 1024, height: 768 }, async (page) => {
    const font = () => page.$eval(".xterm-rows", (rows) => parseFloat(getComputedStyle(rows).fontSize));
    const wide = await font();
    await page.setViewport({ width: 320, height: 568 });
    await page.waitForFunction((before) => parseFloat(getComputedStyle(document.querySelector(".xterm-rows")).fontSize) < before,
      { timeout: BOUND }, wide);
    const right = await page.$eval(".xterm-screen", (screen) => screen.getBoundingClientRect().right);
    assert.ok(right <= 320, `the terminal ends at ${right} px in a window 320 px wide`);
    assert.ok((await rows(page)).includes(freshBoard()[3]), "the board does not fit the narrower terminal");
  }));

test("a game that stops on an error says so, and offers another", chromiumOnly, async () => {
  const { page, problems } = await open();
  await page.evaluate(() => {
    window.failWrites = true;
  });
  await type(page, "5\n");
  await ended(page);
  assert.equal(await statusText(page), "The game stopped on an error. Press Enter or New game to play again.");
  assert.ok(problems.some((problem) => problem.includes("a write that fails for the test")), problems.join("\n"));
  await page.close();
});

const FAILED = "The game could not be downloaded. It will try again when the connection is back, or press New game.";

test("a download that fails is tried again: on New game, on Enter, once online, and by itself, with the keys kept", async () => {
  for (const [file, failure, retry] of [["xterm.js", "reset", "New game"], ["tictactoe.wasm", "cut", "Enter"],
    ["page.js", 503, "online"], ["tictactoe.wasm", 404, "itself"], ["spoken.js", "cut", "New game"]]) {
    const what = `${file} (${failure}), tried again ${retry}`;
    // The file fails until the line is mended, then comes.
    let mended = false;
    let failed = 0;
    // Where the player or the browser tries again, the page's own timer never does.
    const noTimer = () => {
      const setTimer = window.setTimeout;
      window.setTimeout = (run, wait, ...args) => (wait >= 1000 ? 0 : setTimer(run, wait, ...args));
    };
    const { page, close } = await openOwn({ fail: (name) => (name !== file || mended ? null : (failed++, failure)) },
      { before: retry === "itself" ? null : noTimer });
    await page.waitForFunction((t) => document.getElementById("status").textContent === t, { timeout: BOUND }, FAILED)
      .catch(async () => assert.fail(`${what}: the status says "${await statusText(page)}"`));
    assert.equal(await page.$eval("#new-game", (button) => button.hidden), false, `${what}: New game is not offered`);
    await page.click('#keypad button[data-key="5"]');
    mended = true;
    if (retry === "New game") {
      await page.click("#new-game");
    } else if (retry === "Enter") {
      await page.click('#keypad button[data-key="Enter"]');
    } else if (retry === "online") {
      await page.evaluate(() => window.dispatchEvent(new Event("online")));
    }
    await prompted(page, 1).catch(() => assert.fail(`${what}: no game after ${failed} failures`));
    if (retry !== "Enter") {
      await page.click('#keypad button[data-key="Enter"]');
    }
    await waitsFor(page, text("prompt", "O"));
    assert.deepEqual(lastBoard(await gameOutput(page)).slice(3), freshBoard().map((row) => row.replace("5", "X")), what);
    assert.equal(await statusText(page), "", `${what}: the status once the game runs`);
    await close();
  }
});

test("a page whose own script cannot run says to reload it; one whose script runs does not", async () => {
  const shown = (page) => page.$eval("#stalled", (p) => p.checkVisibility({ visibilityProperty: true }));
  // As in a browser too old for the page's script: a name it defines already taken, so that
  // none of it runs.
  const { server: own, origin: url } = await serve(site, { head: "<script>const Layout = 0;</script>" });
  servers.push(own);
  const page = await browser.newPage();
  await page.goto(url);
  assert.ok(await shown(page), "a page whose script never ran does not say so");
  assert.match(await page.$eval("#stalled", (p) => p.textContent), /Reload the page/);
  await page.close();
  await withPage({}, async (played) => assert.equal(await shown(played), false, "a page that plays says it could not start"));
});
