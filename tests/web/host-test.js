// The page's own host of the game, its scripts run in Node as the page runs them: the line
// editing that hands typed lines to the game's reads, the WASI calls the game makes, each
// answered where the game asked for it, on the game's own module and memory, and the screen's
// laying out of what the game writes.
//   node host-test.js PAGE_MODULE.wasm GAME_TEXTS.js
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");
const { webcrypto: crypto } = require("node:crypto"); // a global only from Node 19 on

// The page's classic scripts, each in the one context, as a page's scripts share its globals.
const page = vm.createContext({ TextEncoder, TextDecoder, WebAssembly, console, crypto });
for (const script of [process.argv[3], ...["line.js", "wasi.js", "screen.js"].map((name) => path.join(__dirname, "..", "..", "web", name))]) {
  vm.runInContext(fs.readFileSync(script, "utf8"), page);
}
const { LineInput, WasiHost, Screen, gameTexts } = vm.runInContext("({ LineInput, WasiHost, Screen, gameTexts })", page);
const game = new WebAssembly.Module(fs.readFileSync(process.argv[2]));

test("a line longer than a read reaches the reads whole, in order, however small they are", () => {
  for (const size of [1, 3, 1024]) {
    const input = new LineInput({ show: () => {}, end: () => {} });
    const line = `${"5 ".repeat(2000)}0`;
    input.type(`${line}\r`);
    let read = "";
    for (let chunk = input.read(size); chunk !== null; chunk = input.read(size)) {
      assert.ok(chunk.length > 0 && chunk.length <= size, `a read of ${size} got ${chunk.length} bytes`);
      read += new TextDecoder().decode(chunk);
    }
    assert.equal(read, `${line}\n`, `reads of ${size} bytes`);
  }
});

test("the file-status answer and random bytes are written where the game asks for them, and nowhere else", async () => {
  // The game runs until its first read, when the host's imports and its memory are kept here.
  let imports;
  let memory;
  const instantiate = page.WebAssembly.instantiate;
  page.WebAssembly = Object.create(WebAssembly, { instantiate: { value: async (source, given) => {
    imports = given.wasi_snapshot_preview1;
    const result = await instantiate(source, given);
    memory = result.exports.memory;
    return result;
  } } });
  const input = new LineInput({ show: () => {}, end: () => {} });
  const run = WasiHost.run(game, { input, output: () => {} });
  for (let i = 0; i < 100 && !input.waiter; i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.ok(input.waiter, "the game does not wait for input");
  // An answer asked for at an odd place in memory, among bytes that must stay as they are.
  const at = 4096 + 8;
  const bytes = new Uint8Array(memory.buffer, at - 8, 40);
  bytes.fill(0xa5);
  for (const fd of [0, 1, 2]) {
    assert.equal(imports.fd_fdstat_get(fd, at), 0);
    const view = new DataView(memory.buffer, at);
    assert.equal(view.getUint8(0), 2, "a character device");
    assert.equal(view.getUint16(2, true), 0, "no flags");
    assert.equal(view.getBigUint64(16, true), 0n, "no rights to inherit");
    assert.equal(view.getBigUint64(8, true) & (1n << 2n), 0n, "no right to seek");
    assert.deepEqual([...bytes.subarray(0, 8), ...bytes.subarray(8 + 24)], Array(16).fill(0xa5), "bytes around the answer changed");
  }
  assert.equal(imports.fd_fdstat_get(3, at), 8, "a stream the game does not have");
  bytes.fill(0xa5);
  assert.equal(imports.random_get(at, 24), 0);
  assert.notDeepEqual([...bytes.subarray(8, 8 + 24)], Array(24).fill(0xa5), "no random bytes");
  assert.deepEqual([...bytes.subarray(0, 8), ...bytes.subarray(8 + 24)], Array(16).fill(0xa5), "bytes around the random ones changed");
  input.type("0\r\x04");
  assert.equal(await run, 0);
});

test("a module that imports a call the host lacks fails before it runs, naming the call", async () => {
  const name = (text) => [text.length, ...Buffer.from(text)];
  const entry = [1, ...name("wasi_snapshot_preview1"), ...name("sock_accept"), 0, 0];
  const lacking = new WebAssembly.Module(Uint8Array.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 4, 1, 0x60, 0, 0,
    2, entry.length, ...entry]));
  await assert.rejects(WasiHost.run(lacking, { input: new LineInput({ show: () => {}, end: () => {} }), output: () => {} }),
    /imports wasi_snapshot_preview1\.sock_accept, which this host does not provide/);
});

test("the line shows as it will be read: Backspace erases one character, never more than was typed, and a control character shows as ^K", () => {
  const shown = [];
  const ended = [];
  const input = new LineInput({ show: (line) => shown.push(line), end: (line) => ended.push(line) });
  for (const [typed, line] of [["\x7f", ""], ["12", "12"], ["\x7f\x7f\x7f", ""], ["5\x0b", "5^K"], ["\x7f", "5"]]) {
    input.type(typed);
    assert.equal(shown.at(-1), line, `after ${JSON.stringify(typed)}`);
  }
  input.type(`${"9".repeat(10000)}\x7f\r`);
  assert.equal(ended.at(-1), `5${"9".repeat(9999)}\n`, "a long paste, ended");
  assert.equal(new TextDecoder().decode(input.read(20000)), `5${"9".repeat(9999)}\n`);
  input.type("4\x03");
  assert.equal(ended.at(-1), "4^C");
});

test("the screen shows what the game writes, tabs to every eighth column, and nothing of an escape sequence or control character it does not write", () => {
  const shown = (written, typed) => Screen.laidOut(written.replace(Screen.UNSHOWN, ""), typed).filter((part) => part !== "").join("\n");
  for (const [written, typed, expected] of [
    ["a\tb\n\tc", "", "a       b\n        c"],
    ["x: ", "1\t2", "x: 1    2"],
    ["\x1b[31mred\x1b[0m \x1b]0;title\x07ok\x1b7\x1b(B\r\x07\b", "", "red ok"],
    ["\x1b[?25l\x1b[2;3Hmoved", "", "moved"],
  ]) {
    assert.equal(shown(written, typed), expected, JSON.stringify(written));
  }
  // A screen of the game's: its head, its board from the empty line above it, then the rest;
  // joined by line ends, the three are the screen's text.
  const screen = `\n${gameTexts.title}\n\n${"\t     |     |     \n".repeat(11)}\n Player X: `;
  const [head, board, rest] = Screen.laidOut(screen, "5");
  assert.equal(head.split("\n").length, 2);
  assert.equal(board.split("\n").length, 12);
  assert.equal(`${head}\n${board}\n${rest}`, `${screen}5`.split("\n").map(Screen.expanded).join("\n"));
  assert.equal(rest, "\n Player X: 5");
});
