// The page's own host of the game, its scripts run in Node as the page runs them: the line
// editing that hands typed lines to the game's reads, the WASI calls the game makes, each
// answered where the game asked for it, on the game's own module and memory, and the module
// cut in two as the page loads it.
//   node host-test.js PAGE_MODULE.wasm FIRST_PART.wasm REST.wasm
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

// The page's classic scripts, each in the one context, as a page's scripts share its globals.
const page = vm.createContext({ TextEncoder, TextDecoder, WebAssembly, console });
for (const script of ["line.js", "wasi.js"]) {
  vm.runInContext(fs.readFileSync(path.join(__dirname, "..", "..", "web", script), "utf8"), page);
}
const { LineInput, WasiHost } = vm.runInContext("({ LineInput, WasiHost })", page);
const [game, first, rest] = process.argv.slice(2).map((file) => new WebAssembly.Module(fs.readFileSync(file)));
const until = async (done, what) => {
  for (let i = 0; i < 100 && !done(); i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.ok(done(), what);
};

test("a line longer than a read reaches the reads whole, in order, however small they are", () => {
  for (const size of [1, 3, 1024]) {
    const input = new LineInput({ echo: () => {} });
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

test("the file-status answer is written where the game asks for it, and nowhere else", async () => {
  // The game runs until its first read, when the host's imports and its memory are kept here.
  let imports;
  let memory;
  const instantiate = page.WebAssembly.instantiate;
  page.WebAssembly = Object.assign(Object.create(WebAssembly), { instantiate: async (source, given) => {
    imports = given.wasi_snapshot_preview1;
    const result = await instantiate(source, given);
    memory = result.exports.memory;
    return result;
  } });
  const input = new LineInput({ echo: () => {} });
  const run = WasiHost.run(game, { input, output: () => {} });
  await until(() => input.waiter, "the game does not wait for input");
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
  input.type("0\r\x04");
  assert.equal(await run, 0);
});

test("the module cut in two writes what the whole one does, and reads no input before its rest is in", async () => {
  page.WebAssembly = WebAssembly;
  // Runs a module, with what is typed before it starts; where it is the first part, its rest
  // comes a little after it is asked for.
  const play = async (module, typed, { withRest = false } = {}) => {
    const input = new LineInput({ echo: () => {} });
    input.type(typed);
    const seen = { output: "" };
    const run = WasiHost.run(module, {
      rest: withRest
        ? () => {
            seen.asked = seen.output;
            return new Promise((resolve) => setTimeout(() => resolve(rest), 50)).then((part) => {
              seen.given = seen.output;
              return part;
            });
          }
        : null,
      input,
      output: (fd, bytes) => {
        seen.output += new TextDecoder().decode(bytes);
      },
    });
    return { input, run, seen };
  };
  // The whole module's first screen: what it writes before it first waits.
  const whole = await play(game, "");
  await until(() => whole.input.waiter, "the game does not wait for input");
  const firstScreen = whole.seen.output;
  whole.input.type("\x03");
  assert.equal(await whole.run, 130);

  for (const typed of ["1 2 3 5 4 6 8 7 9\r\r", "5\r5\r10\rx\r0\r", "\x04"]) {
    const expected = await play(game, typed);
    const cut = await play(first, typed, { withRest: true });
    assert.equal(await cut.run, await expected.run, `the exit status after ${JSON.stringify(typed)}`);
    assert.equal(cut.seen.asked, firstScreen, "the first part alone writes the first screen");
    assert.equal(cut.seen.given, firstScreen, "input was read before the rest was in");
    assert.equal(cut.seen.output, expected.seen.output, `what the game writes after ${JSON.stringify(typed)}`);
  }

  // Ctrl-C while the rest is on its way ends the game, as it would at the prompt.
  const interrupted = await play(first, "", { withRest: true });
  await until(() => interrupted.seen.asked !== undefined, "the rest is never asked for");
  interrupted.input.type("\x03");
  assert.equal(await interrupted.run, 130);
});
