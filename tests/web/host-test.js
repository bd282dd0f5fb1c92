// The page's own host of the game, its scripts run in Node as the page runs them: the line
// editing that hands typed lines to the game's reads, and the WASI calls the game makes, each
// answered where the game asked for it, on the game's own module and memory.
//   node host-test.js PAGE_MODULE.wasm
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");
const { webcrypto: crypto } = require("node:crypto"); // a global only from Node 19 on

// The page's classic scripts, each in the one context, as a page's scripts share its globals.
const page = vm.createContext({ TextEncoder, TextDecoder, WebAssembly, console, crypto });
for (const script of ["line.js", "wasi.js"]) {
  vm.runInContext(fs.readFileSync(path.join(__dirname, "..", "..", "web", script), "utf8"), page);
}
const { LineInput, WasiHost } = vm.runInContext("({ LineInput, WasiHost })", page);
const game = new WebAssembly.Module(fs.readFileSync(process.argv[2]));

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
  const input = new LineInput({ echo: () => {} });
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
  await assert.rejects(WasiHost.run(lacking, { input: new LineInput({ echo: () => {} }), output: () => {} }),
    /imports wasi_snapshot_preview1\.sock_accept, which this host does not provide/);
});
