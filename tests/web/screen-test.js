// The page's screen against a real terminal: the same game (the WASI program under
// scripts/wasi-run) in tmux, in a pane wider than any line, given the same keys, a paste that
// holds a tab among them. After each answer the page's lines must be the pane's rows, so that
// what the page shows of what is typed (Enter, a tab, a backspace) is what a terminal shows, not
// only what the game reads.
//   node screen-test.js SITE_DIR WASI_PROGRAM     (puppeteer-core on NODE_PATH)
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const path = require("node:path");
const puppeteer = require("puppeteer-core");
const { chromium, prompted, recordGames, rowsShowing, serve, settled, shownText } = require("./common.js");

const [site, program] = process.argv.slice(2).map((file) => path.resolve(file));
const run = path.join(__dirname, "..", "..", "scripts", "wasi-run");
const socket = `tictactoe-screen-test-${process.pid}`;
const tmux = (...args) => execFileSync("tmux", ["-L", socket, "-f", "/dev/null", ...args], { encoding: "utf8" });

let browser;
let server;
let origin;

before(async () => {
  ({ server, origin } = await serve(site));
  browser = await puppeteer.launch(chromium());
});

after(async () => {
  await browser?.close();
  server?.close();
  try {
    tmux("kill-server");
  } catch {
    // no pane was left
  }
});

// The games: answers typed one after the other, a paste where an answer is an object.
const games = [
  ["5\n", "5\n", "12\n", "1\n", "0\n"],
  [{ paste: "1\t5\n" }, "9\n", "4x\b\n", "0\n"],
  [{ paste: "1 2\t3\n" }, "5\n", "\t4\n", "6\n", "0\n"],
];

for (const [number, answers] of games.entries()) {
  test(`game ${number + 1}: after each answer, the page shows the rows that a terminal shows`, async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768 });
    await page.evaluateOnNewDocument(recordGames);
    await page.goto(origin);
    await prompted(page, 1);
    await page.focus("#keys");
    // The pane is wider than the page's lines, which are on one row each at this size, and as
    // tall as the longest screen.
    const height = 40;
    tmux("new-session", "-d", "-s", `game${number}`, "-x", "100", "-y", String(height), `TERM=xterm-256color ${run} ${program}`);
    const pageRows = async () => (await page.evaluate(shownText)).split("\n").map((row) => row.trimEnd());
    const paneRows = async () => {
      const rows = tmux("capture-pane", "-p", "-t", `game${number}`).split("\n").slice(0, height).map((row) => row.trimEnd());
      return rows.slice(0, (await pageRows()).length);
    };
    // Once the game on the page has written all it writes for an answer, the pane comes to show
    // the same rows.
    const same = async (moment) => {
      await settled(() => page.evaluate(() => window.games[0].output));
      const shown = await pageRows();
      assert.deepEqual(await rowsShowing(paneRows, shown), shown, moment);
    };
    await same("the first screen");
    const paste = (text) =>
      page.$eval("#keys", (area, pasted) => {
        const data = new DataTransfer();
        data.setData("text/plain", pasted);
        area.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
      }, text);
    // Each answer is typed, or pasted, and compared as the line stands before its Enter, then
    // after.
    const key = async (typed) => {
      // A tab is pasted, as the Tab key would leave the terminal.
      if (typed === "\t") {
        await paste(typed);
      } else {
        await page.keyboard.press({ "\n": "Enter", "\b": "Backspace" }[typed] ?? typed);
      }
      tmux("send-keys", "-t", `game${number}`, ...({ "\n": ["Enter"], "\b": ["BSpace"] }[typed] ?? ["-l", typed]));
    };
    for (const answer of answers) {
      const line = typeof answer === "string" ? answer : answer.paste;
      if (typeof answer === "string") {
        for (const typed of line.slice(0, -1)) {
          await key(typed);
        }
      } else {
        await paste(line.slice(0, -1));
        tmux("send-keys", "-t", `game${number}`, "-l", line.slice(0, -1));
      }
      await same(`as ${JSON.stringify(line.slice(0, -1))} is typed`);
      await key("\n");
      await same(`after ${JSON.stringify(line)}`);
    }
    await page.close();
  });
}
