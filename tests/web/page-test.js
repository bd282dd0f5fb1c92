// The page in a real browser without a window, Debian's Chromium or Firefox ESR (TICTACTOE_BROWSER=
// firefox) through puppeteer-core: every transcript typed key by key, from a local server and
// from the disk, a game from the keypad, Backspace over a line that wraps, the board and the
// keys in view at every size, and the downloads tried again; in Chromium also the page's own
// keys, buttons, layout, accessibility and colours, which need its emulation of touch and
// colour schemes. The game's bytes are seen by wrapping fd_write in the imports that the page
// hands to WebAssembly; they must equal the terminal transcript. With TICTACTOE_FONTS (urw,
// dejavu or liberation), the browser has only that set of fonts (fonts.js), and only the cases
// that a font can change run.
//   [TICTACTOE_BROWSER=firefox] [TICTACTOE_FONTS=SET] node page-test.js SITE_DIR CASES_DIR     (puppeteer-core on NODE_PATH)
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
const fonts = process.env.TICTACTOE_FONTS || undefined;
// The cases that a font can change, which run with each set of fonts; the others run once.
const any = { skip: false };
const alone = { skip: fonts !== undefined && "runs without a set of fonts" };
const chromiumOnly = { skip: (engine !== "chromium" && "needs Chromium's emulation") || alone.skip };
const { BOUND, cases: caseFiles, chromium, countShifts, expand, firstScreen, gameWords, lastBoard, layoutFaults, prompted,
  pageTexts, recordGames, screenRows, serve, settled, shownText, text, words } = require("./common.js");
const { fontEnvironment } = require("./fonts.js");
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
          env: { ...process.env, ...fontEnvironment(fonts) },
        }
      : { ...chromium(), env: { ...process.env, ...fontEnvironment(fonts) } },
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
  await page.focus("#keys");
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
const AT_FAREWELL = pageTexts.over;
const ended = (page) => page.waitForSelector("#new-game:not([hidden])", { timeout: BOUND });
const rows = async (page) => (await page.evaluate(screenRows)).map((row) => row.text);
const shown = (page) => page.evaluate(shownText);

// Whether the screen's text comes to end with end, within the bound; it is drawn at the end of
// the page's turn.
async function showsAtEnd(page, end) {
  for (const deadline = Date.now() + BOUND; Date.now() < deadline; await new Promise((r) => setTimeout(r, 20))) {
    if ((await shown(page)).endsWith(end)) {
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

// Pastes text into the screen, as the browser's Paste does.
const paste = (page, text) =>
  page.$eval(
    "#keys",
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


// The fresh board's lines, as the screen shows them.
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
      const screen = await shown(page);
      assert.deepEqual(screen.split("\n").slice(0, 14), lastBoard(output), `${name}: the board on the page`);
      assert.doesNotMatch(screen, /[\x00-\x09\x0b-\x1f]/, `${name}: a tab or a control character on the page`);
      if (atFarewell) {
        assert.equal(keys.slice(-1), "\n", `${name}: the farewell waits for Enter`);
        await type(page, "\n");
      } else {
        await page.click("#new-game");
      }
      await prompted(page, games + 1);
      await page.focus("#keys");
    }
  });

test("every transcript, typed into the page from a server", any, () => playsEveryCase(origin));

test("every transcript, typed into the page opened from the disk", alone, () =>
  playsEveryCase(pathToFileURL(path.join(site, "index.html")).href));

test("Backspace erases one character typed, wherever the line wraps, and never the game's text", any, async () => {
  const prompt = text("prompt", "X").split("\n").pop();
  for (const [width, height] of [[1024, 768], [844, 390], [360, 640]]) {
    await withPage({ width, height }, async (page) => {
      const size = `${width}x${height}`;
      for (const [typed, erased] of [["1234567890", 10], ["9".repeat(20), 20], ["", 3]]) {
        await type(page, typed);
        for (let i = 0; i < erased; i++) {
          await page.keyboard.press("Backspace");
        }
        assert.ok(await showsAtEnd(page, `\n${prompt}`), `${size}: after ${typed.length} keys and ${erased} Backspaces: ` +
          `${JSON.stringify((await shown(page)).slice(-80))}`);
      }
      await type(page, "5");
      assert.ok(await showsAtEnd(page, `\n${prompt}5`), `${size}: the 5 does not show after the prompt`);
      await type(page, "\n");
      await waitsFor(page, text("prompt", "O"));
      assert.equal(lastBoard(await gameOutput(page))[8], expand("\t  4  |  X  |  6"), `${size}: X is not on 5`);
    });
  }
});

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
    const prompt = text("prompt", "X").split("\n").pop();
    await paste(page, "5\n3\n1");
    await waitsFor(page, text("prompt", "X"), 0, 2);
    assert.ok(await showsAtEnd(page, `\n${prompt}1`), "the 1 typed ahead is not shown after the prompt");
    await page.keyboard.press("Backspace");
    await type(page, "2");
    assert.ok(await showsAtEnd(page, `\n${prompt}2`), "Backspace erased more than the 1");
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
    assert.equal(await statusText(page), pageTexts.interrupted);
    assert.ok(await showsAtEnd(page, `${text("range").split("\n").pop()}^C`), "^C is shown where it was typed");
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
    await page.focus("#keys");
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
  // The game's module comes slowly, as on a slow network, and on a first visit: no service
  // worker of an earlier test's serves it.
  await page.setBypassServiceWorker(true);
  await page.setRequestInterception(true);
  page.on("request", (request) =>
    request.url().endsWith(".wasm") ? setTimeout(() => request.continue(), 2000) : request.continue());
  // The page before its deferred scripts have run.
  const loaded = page.goto(origin);
  await page.waitForSelector("#keypad button", { timeout: BOUND });
  assert.equal(await statusText(page), pageTexts.loading);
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
  const { server: own, origin: url, release, downloads } = await serve(site, serving);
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
  return { page, release, close, downloads };
}
const openHeld = (held, size) => openOwn({ held }, size);
// The module's file, named by its content.
const MODULE = fs.readdirSync(site).find((file) => file.endsWith(".wasm"));

test("before the game's module has come, the page shows the game's first screen, and nothing moves as the game draws it", alone, async () => {
  const expected = firstScreen(transcript("quit-at-once")).split("\n").map(expand).join("\n");
  for (const [width, height] of WORD_SIZES) {
    const size = `${width}x${height}`;
    const { page, release, close } = await openHeld([MODULE], { width, height });
    const before = await page.evaluate(screenRows);
    assert.equal(await shown(page), expected, `${size}: the first screen is not the game's`);
    release();
    await prompted(page, 1);
    assert.equal(await shown(page), expected, `${size}: the game drew another first screen`);
    assert.deepEqual(await page.evaluate(screenRows), before, `${size}: the rows moved as the game drew its screen`);
    if (engine === "chromium") {
      assert.equal(await page.evaluate(() => window.shifts), 0, `${size}: the page moved as the game took over`);
    }
    await close();
  }
});

test("the first paint is the screen and the keys laid out, before the page's scripts have come, which keep what was typed meanwhile; nothing moves", chromiumOnly, async () => {
  const { page, release, close } = await openOwn({ split: { "index.html": "</main>" } });
  // Time for the browser to paint what it has: the screen and the keys, without the scripts.
  await new Promise((resolve) => setTimeout(resolve, 500));
  const early = await page.evaluate(() => ({
    painted: performance.getEntriesByName("first-contentful-paint").length,
    keys: document.querySelectorAll("#keypad button").length,
    font: getComputedStyle(document.getElementById("screen")).fontSize,
  }));
  assert.deepEqual([early.painted, early.keys], [1, 12], "the screen and the keys were not painted before the scripts came");
  await page.click('#keypad button[data-key="5"]');
  await page.keyboard.type("3");
  release();
  await prompted(page, 1);
  assert.ok(await showsAtEnd(page, `${text("prompt", "X").split("\n").pop()}53`), "what was typed before the scripts came is not shown");
  assert.equal(await page.$eval("#screen", (screen) => getComputedStyle(screen).fontSize), early.font, "the text changed size");
  assert.equal(await page.evaluate(() => window.shifts), 0, "the page moved as its scripts came");
  await close();
});

test("keys typed and tapped before the game's module has come show at once, and reach the game as they were made", alone, async () => {
  const { page, release, close } = await openHeld([MODULE]);
  const prompt = text("prompt", "X").split("\n").pop();
  await page.click('#keypad button[data-key="5"]');
  assert.ok(await showsAtEnd(page, `\n${prompt}5`), "the tap does not show after the prompt");
  await page.click('#keypad button[data-key="Enter"]');
  await page.keyboard.type("3");
  await page.keyboard.press("Enter");
  await page.keyboard.type("1");
  assert.ok(await showsAtEnd(page, `\n${prompt}5\n3\n1`), `not the keys as made: ${JSON.stringify((await shown(page)).slice(-80))}`);
  release();
  // The third turn's prompt, for X again.
  await waitsFor(page, text("prompt", "X"), 0, 2);
  assert.equal(await page.evaluate(() => window.games.length), 1);
  const output = await gameOutput(page);
  assert.ok(output.endsWith(text("prompt", "X")), "X is not to move");
  assert.ok(!output.includes(text("range")) && !output.includes(text("taken")), "a key did not reach the game as made");
  assert.deepEqual(lastBoard(output).slice(3), freshBoard().map((row) => row.replace("5", "X").replace("3", "O")));
  assert.ok(await showsAtEnd(page, `\n${prompt}1`), "the 1 not yet read is not after the prompt");
  await close();
});

test("with scripts off, the page shows the game's first screen and says that it needs JavaScript to play", chromiumOnly, async () => {
  const page = await browser.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(origin);
  assert.equal(await page.evaluate(shownText), firstScreen(transcript("quit-at-once")).split("\n").map(expand).join("\n"));
  const visible = (selector) => page.$eval(selector, (element) => element.checkVisibility({ visibilityProperty: true }));
  assert.ok(await visible("#screen"), "the first screen is hidden");
  assert.match(await page.$eval("#no-script", (p) => p.textContent), /needs JavaScript/);
  assert.ok(await visible("#no-script"), "the page does not say that it needs JavaScript");
  assert.ok(!(await visible("#keypad")) && !(await visible("#status")) && !(await visible("#keys")), "the page offers keys that cannot play");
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
    await page.focus("#keys");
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
  // The build as it is, and the next one, of the same release: its page changed, and its worker
  // written by the build.
  const builds = fs.mkdtempSync(path.join(os.tmpdir(), "tictactoe-builds-"));
  const [old, next] = ["old", "new"].map((name) => path.join(builds, name));
  fs.cpSync(site, old, { recursive: true });
  fs.cpSync(site, next, { recursive: true });
  const page = path.join(next, "index.html");
  fs.writeFileSync(page, fs.readFileSync(page, "utf8").replace("</body>", '<script>window.build = "next";</script></body>'));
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

// The sizes tried, in each engine: phones held both ways, the shortest among them, tablets and
// desktops, and 1280x800 at 200% zoom (640x400 CSS pixels).
const SIZES = [[320, 480], [320, 568], [360, 640], [375, 667], [390, 844], [480, 320], [568, 320], [640, 360], [740, 360],
  [844, 390], [915, 412], [768, 1024], [640, 400], [800, 600], [1024, 768], [1280, 800], [1920, 1080]];
const faults = async (page) => page.evaluate(layoutFaults, gameWords, await page.evaluate(screenRows));
// Types keys, and waits until the game has answered them with message, once more than before.
async function answers(page, keys, message) {
  const before = (await gameOutput(page)).split(message).length - 1;
  await type(page, keys);
  await waitsFor(page, message, 0, before + 1);
}

test("at every size, waiting for a move after any number of wrong entries, the board's rows, the prompt and every key are in the window, and no word is broken", any, async () => {
  for (const [width, height] of SIZES) {
    await withPage({ width, height, touch: engine === "chromium" && width < 1024 }, async (page) => {
      const size = `${width}x${height}`;
      assert.deepEqual(await faults(page), [], `${size}: the first screen`);
      // X takes 5; then O answers wrongly, again and again.
      await type(page, "5\n");
      await waitsFor(page, text("prompt", "O"));
      let wrong = 0;
      for (const [keys, message] of [["5\n", text("taken")], ["12\n", text("range")], ["0012\n", text("range")],
        ["10\n", text("range")], ["12\n", text("range")], ["12\n", text("range")]]) {
        await answers(page, keys, message);
        assert.deepEqual(await faults(page), [], `${size}: after ${++wrong} wrong entries`);
      }
      assert.equal(await page.evaluate(() => document.documentElement.scrollHeight <= window.innerHeight + 1), true,
        `${size}: the page scrolls`);
    });
  }
});

test("at a 400% zoom (320x200 CSS pixels) nothing scrolls sideways, and the board's rows are in the window", any, () =>
  withPage({ width: 320, height: 200, scale: engine === "chromium" ? 4 : 1 }, async (page) => {
    // The page scrolls there, to the prompt's end and the keys below the screen.
    const found = async () => (await faults(page)).filter((fault) => !/^the (key|prompt)/.test(fault));
    assert.deepEqual(await found(), [], "at the first prompt");
    for (const [keys, message] of [["5\n", text("prompt", "O")], ["12\n", text("range")], ["12\n", text("range")]]) {
      await answers(page, keys, message);
      assert.deepEqual(await found(), [], `after ${JSON.stringify(keys)}`);
    }
  }));

test("a turned phone lays the screen out anew, its words whole", alone, async () => {
  for (const [width, height] of [[390, 844], [844, 390]]) {
    await withPage({ width, height, touch: engine === "chromium" }, async (page) => {
      await type(page, "5\n1\n");
      await waitsFor(page, text("prompt", "X"), 0, 2);
      await page.setViewport({ width: height, height: width, hasTouch: engine === "chromium", isMobile: engine === "chromium" });
      await new Promise((resolve) => setTimeout(resolve, 100));
      assert.deepEqual(await faults(page), [], `${width}x${height}, turned`);
    });
  }
});

test("at the farewell the status is whole, and clear of the screen and the keypad, at every size", chromiumOnly, async () => {
  for (const [width, height] of SIZES) {
    await withPage({ width, height, touch: width < 1024 }, async (page) => {
      const size = `${width}x${height}`;
      await type(page, "0\n");
      await waitsFor(page, text("farewell"));
      const boxes = await page.evaluate(() => {
        const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
        const status = document.querySelector("#status");
        return { status: box("#status"), newGame: box("#new-game"), screen: box("#console"), keypad: box("#keypad"),
          clipped: status.scrollHeight > status.clientHeight + 1 || status.scrollWidth > status.clientWidth + 1 ||
            status.getBoundingClientRect().bottom > document.querySelector("#ending").getBoundingClientRect().bottom + 1 };
      });
      const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      assert.ok(!boxes.clipped, `${size}: the status is clipped ${JSON.stringify(boxes.status)}`);
      for (const other of ["screen", "keypad"]) {
        for (const part of ["status", "newGame"]) {
          assert.ok(!overlap(boxes[part], boxes[other]), `${size}: ${part} overlaps the ${other}: ${JSON.stringify(boxes)}`);
        }
      }
      const keys = await page.$$eval("#keypad button", (buttons) => buttons.map((button) => button.getBoundingClientRect().toJSON()));
      const least = height <= 480 ? 40 : 44;
      assert.ok(keys.every((key) => key.width >= least && key.height >= least), `${size}: a key is smaller than ${least} px`);
    });
  }
});

test("the title is never broken at its hyphens", any, async () => {
  for (const [width, height] of [[320, 480], [480, 320], [568, 320]]) {
    await withPage({ width, height }, async (page) => {
      const title = await page.$eval("h1", (h1) => ({ height: h1.getBoundingClientRect().height, line: parseFloat(getComputedStyle(h1).lineHeight) || 0,
        size: parseFloat(getComputedStyle(h1).fontSize) }));
      assert.ok(title.height < 2 * title.size, `${width}x${height}: the title takes ${title.height} px at ${title.size} px`);
    });
  }
});

const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
const keypadTop = (page) => page.$eval("#keypad", (keypad) => keypad.getBoundingClientRect().top);

test("the keypad types as keys do, Backspace and Enter included, opens no on-screen keyboard, and stays put", chromiumOnly, () =>
  withPage({ width: 360, height: 740 }, async (page) => {
    assert.equal(await page.$eval('#keypad [data-key="Backspace"]', (key) => key.getAttribute("aria-label")), "Backspace");
    assert.equal(await page.$eval("#keys", (area) => area.getAttribute("inputmode")), "none");
    const top = await keypadTop(page);
    const tap = (key) => page.click(`#keypad button[data-key="${key}"]`);
    for (const key of ["4", "Backspace", "5"]) {
      await tap(key);
    }
    assert.ok(await showsAtEnd(page, "quit): 5"), "the 4 is not erased, or the 5 not shown");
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

test("the screen shows a focus ring while the typing goes to it", chromiumOnly, () =>
  withPage({}, async (page) => {
    const ring = () => page.$eval("#console", (element) => getComputedStyle(element).outlineStyle);
    assert.notEqual(await ring(), "none");
    await page.keyboard.press("Tab");
    assert.equal(await ring(), "none");
  }));

test("Tab and Shift+Tab leave the screen and come back; a click elsewhere gives the typing back", chromiumOnly, () =>
  withPage({}, async (page) => {
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.tagName), "BUTTON");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    assert.equal(await focused(page), "keys");
    await page.keyboard.press("Tab");
    await page.click("h1");
    assert.equal(await focused(page), "keys");
    await type(page, "5\n");
    await waitsFor(page, text("prompt", "O"));
  }));

test("Ctrl+V pastes rather than typing a control character; Ctrl+C over a selection copies; keys typed after a selection reach the game", chromiumOnly, () =>
  withPage({}, async (page) => {
    await control(page, "KeyV");
    await type(page, "5\n");
    await waitsFor(page, text("prompt", "O"));
    assert.ok(!(await shown(page)).includes("^V"), "Ctrl+V was shown");
    const title = (await page.evaluate(screenRows)).find((row) => row.text.includes("TIC TAC TOE"));
    await page.mouse.move(title.left + 5, (title.top + title.bottom) / 2);
    await page.mouse.down();
    await page.mouse.move(title.right, (title.top + title.bottom) / 2, { steps: 5 });
    await page.mouse.up();
    assert.ok(await page.evaluate(() => document.getSelection().toString().includes("TIC")), "nothing selected");
    await control(page, "KeyC");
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

test("the page and the screen follow the colour scheme, with text at 4.5:1 (the keys' while the game loads too) and controls at 3:1", chromiumOnly, async () => {
  const backgrounds = [];
  for (const scheme of ["dark", "light"]) {
    const { page, release, close } = await openHeld([MODULE]);
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
    const colours = () =>
      page.evaluate(() => {
        const style = (selector) => getComputedStyle(document.querySelector(selector));
        return {
          page: style("body").backgroundColor,
          text: style("body").color,
          border: style("#keypad button").borderTopColor,
          key: style("#keypad button").color,
          keyBackground: style("#keypad button").backgroundColor,
          edge: style("#console").borderTopColor,
          screen: style("#console").backgroundColor,
          screenText: style("#screen").color,
        };
      });
    const loading = await colours();
    assert.ok(contrast(loading.key, loading.keyBackground) >= 4.5, `${scheme}: the keys while the game loads ${JSON.stringify(loading)}`);
    release();
    await prompted(page, 1);
    const seen = await colours();
    assert.ok(contrast(seen.text, seen.page) >= 4.5, `${scheme}: the page's text ${JSON.stringify(seen)}`);
    assert.ok(contrast(seen.key, seen.keyBackground) >= 4.5, `${scheme}: the keys ${JSON.stringify(seen)}`);
    assert.ok(contrast(seen.border, seen.page) >= 3, `${scheme}: the keys' borders ${JSON.stringify(seen)}`);
    assert.ok(contrast(seen.edge, seen.page) >= 3, `${scheme}: the screen's edge ${JSON.stringify(seen)}`);
    assert.ok(contrast(seen.screenText, seen.screen) >= 4.5, `${scheme}: the screen ${JSON.stringify(seen)}`);
    backgrounds.push(seen.page, seen.screen);
    await close();
  }
  assert.notEqual(backgrounds[0], backgrounds[2], "the page ignores the colour scheme");
  assert.notEqual(backgrounds[1], backgrounds[3], "the screen ignores the colour scheme");
});

test("where the system forces its colours, the caret, the focus rings and the controls stay visible, in both schemes", chromiumOnly, async () => {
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
            screen: style("#console").backgroundColor,
            caret: style("#keys").backgroundColor,
            ring: style("#console").outlineStyle === "none" ? null : style("#console").outlineColor,
            key: style("#keypad button").borderTopColor,
            keyText: style("#keypad button").color,
            keyBackground: style("#keypad button").backgroundColor,
          };
        });
      const seen = await colours();
      const what = `${scheme}: ${JSON.stringify(seen)}`;
      assert.ok(contrast(seen.caret, seen.screen) >= 3, `${what}: the caret`);
      assert.ok(seen.ring !== null && contrast(seen.ring, seen.page) >= 3, `${what}: the screen's focus ring`);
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
    assert.ok(await showsAtEnd(page, "(0 to quit): 5^A"), "Ctrl+A is not shown as ^A");
    await page.keyboard.press("Backspace");
    assert.ok(await showsAtEnd(page, "(0 to quit): 5"), "Backspace did not erase the ^A");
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

const fontSize = (page) => page.$eval("#screen", (screen) => parseFloat(getComputedStyle(screen).fontSize));

test("the text is as large as the room allows: up to 24 px with every line on one row on large screens, 16 px where 36 columns fit, never under 12 px", any, async () => {
  const longest = `${text("prompt", "X").split("\n").pop()}12345`;
  for (const [width, height, least, most] of [[1920, 1080, 24, 24], [1280, 800, 18, 24], [844, 390, 16, 16], [390, 844, 15, 16],
    [320, 568, 12, 16]]) {
    await withPage({ width, height }, async (page) => {
      const size = `${width}x${height}`;
      const font = await fontSize(page);
      assert.ok(font >= least && font <= most, `${size}: the screen's text is ${font} px`);
      if (width >= 1280) {
        await type(page, "12345");
        assert.ok((await rows(page)).includes(longest), `${size}: the prompt and an answer are not on one row`);
      }
    });
  }
});

test("the text is fitted again when the window changes size", chromiumOnly, () =>
  withPage({ width: 1024, height: 768 }, async (page) => {
    const wide = await fontSize(page);
    await page.setViewport({ width: 320, height: 568 });
    await page.waitForFunction((before) => parseFloat(getComputedStyle(document.getElementById("screen")).fontSize) < before,
      { timeout: BOUND }, wide);
    // The screen keeps its end in view as its size changes, once the browser has laid it out.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.deepEqual(await faults(page), [], "in the narrower window");
  }));

test("an escape sequence or control character that the game does not write shows as nothing", alone, () =>
  withPage({}, async (page) => {
    // Written as the game's output is, through the page's own screen.
    const written = await page.evaluate(async () => {
      const screen = new Screen(document.getElementById("screen"));
      screen.write("\x1b[H\x1b[2J\x1b[3Jone \x1b[31mred\x1b[0m\x1b]0;a title\x07 \x1b7two\x1b(B\r\x07\b\x1b[2;5H three");
      await new Promise((resolve) => setTimeout(resolve));
      return document.getElementById("screen").innerText;
    });
    assert.equal(written, "one red two three");
  }));

test("a game that stops on an error says so, and offers another", chromiumOnly, async () => {
  const { page, problems } = await open();
  await page.evaluate(() => {
    window.failWrites = true;
  });
  await type(page, "5\n");
  await ended(page);
  assert.equal(await statusText(page), pageTexts.error);
  assert.ok(problems.some((problem) => problem.includes("a write that fails for the test")), problems.join("\n"));
  await page.close();
});

const FAILED = pageTexts.failed;

test("the game's module, when its download fails, is tried again: on New game, on Enter, once online, and by itself, with the keys kept", any, async () => {
  for (const [failure, retry] of [["reset", "New game"], ["cut", "Enter"], [503, "online"], [404, "itself"]]) {
    const what = `the module (${failure}), tried again ${retry}`;
    // The file fails until the line is mended, then comes.
    let mended = false;
    let failed = 0;
    // Where the player or the browser tries again, the page's own timer never does.
    const noTimer = () => {
      const setTimer = window.setTimeout;
      window.setTimeout = (run, wait, ...args) => (wait >= 1000 ? 0 : setTimer(run, wait, ...args));
    };
    const { page, close } = await openOwn({ fail: (name) => (name !== MODULE || mended ? null : (failed++, failure)) },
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

test("after an outage, with a download still in flight as the line comes back, the game plays within a second of going online", any, async () => {
  // The module fails while the line is down; the try after that never ends, as a request sent
  // into a dead line may not; then the line comes back.
  let down = true;
  let tries = 0;
  const { page, close } = await openOwn({
    fail: (name) => (name === MODULE && down ? (tries++ === 0 ? 503 : "hang") : null),
  });
  await page.waitForFunction((t) => document.getElementById("status").textContent === t, { timeout: BOUND }, FAILED);
  await page.click('#keypad button[data-key="Enter"]'); // tried again, and held
  for (const deadline = Date.now() + BOUND; tries < 2 && Date.now() < deadline; await new Promise((r) => setTimeout(r, 20)));
  assert.equal(tries, 2, "Enter did not try again");
  down = false;
  const back = Date.now();
  await page.evaluate(() => window.dispatchEvent(new Event("online")));
  await prompted(page, 1).catch(() => assert.fail(`no game ${Date.now() - back} ms after going online`));
  assert.ok(Date.now() - back <= 1500, `the game came ${Date.now() - back} ms after going online`);
  await close();
});

test("a first visit downloads each of the page's files once, the worker taking what the page has fetched", chromiumOnly, async () => {
  const { page, close, downloads } = await openOwn({});
  await prompted(page, 1);
  // Once the worker is active, it has taken every file it keeps.
  await page.evaluate(() => navigator.serviceWorker.ready);
  const twice = Object.entries(downloads).filter(([, count]) => count > 1);
  assert.deepEqual(twice, [], `downloaded more than once: ${JSON.stringify(downloads)}`);
  assert.equal(downloads[`/${MODULE}`], 1, "the module");
  await close();
});

test("a page whose own script cannot run says to reload it; one whose script runs does not", async () => {
  const shown = (page) => page.$eval("#stalled", (p) => p.checkVisibility({ visibilityProperty: true }));
  // As in a browser too old for the page's script: a name it defines already taken, so that
  // none of it runs.
  const { server: own, origin: url } = await serve(site, { head: "<script>const Screen = 0;</script>" });
  servers.push(own);
  const page = await browser.newPage();
  await page.goto(url);
  assert.ok(await shown(page), "a page whose script never ran does not say so");
  assert.match(await page.$eval("#stalled", (p) => p.textContent), /Reload the page/);
  await page.close();
  await withPage({}, async (played) => assert.equal(await shown(played), false, "a page that plays says it could not start"));
});
