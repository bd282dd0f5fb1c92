// The two WebAssembly modules: the WASI program, a command that needs nothing but WASI preview
// 1, and the page's module, the same with the exports through which Asyncify waits for input;
// and the page's module cut in two, as the page loads it.
//   node module-test.js PROGRAM.wasm PAGE_MODULE.wasm FIRST_PART.wasm REST.wasm
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const crypto = require("node:crypto");
const fs = require("node:fs");

const files = process.argv.slice(2).map((file) => fs.readFileSync(file));
const [program, page, first, rest] = files.map((bytes) => new WebAssembly.Module(bytes));
const exportsOf = (module) => WebAssembly.Module.exports(module).map((entry) => `${entry.kind} ${entry.name}`).sort();
const ASYNCIFY = ["get_state", "start_rewind", "start_unwind", "stop_rewind", "stop_unwind"];

test("both modules import only WASI preview 1", () => {
  for (const module of [program, page]) {
    const foreign = WebAssembly.Module.imports(module).filter((entry) => entry.module !== "wasi_snapshot_preview1");
    assert.deepEqual(foreign, []);
  }
});

test("the program is a command: its memory and _start, nothing more", () => {
  assert.deepEqual(exportsOf(program), ["function _start", "memory memory"]);
});

test("the page's module adds Asyncify's controls and no import", () => {
  const added = ASYNCIFY.map((name) => `function asyncify_${name}`);
  assert.deepEqual(exportsOf(page), [...added, ...exportsOf(program)].sort());
  const names = (module) => WebAssembly.Module.imports(module).map((entry) => entry.name).sort();
  assert.deepEqual(names(page), names(program));
});

test("the first part holds less than half of the page's module, and its rest needs nothing else", () => {
  const from = (module) => new Set(WebAssembly.Module.imports(module).map((entry) => entry.module));
  assert.deepEqual(from(first), new Set(["wasi_snapshot_preview1", "placeholder"]));
  assert.deepEqual(from(rest), new Set(["primary"]));
  const [, whole, firstBytes] = files.map((bytes) => bytes.length);
  assert.ok(firstBytes < whole / 2, `the first part is ${firstBytes} bytes of ${whole}`);
  assert.deepEqual(exportsOf(first).filter((entry) => /_start|asyncify_|memory/.test(entry)), exportsOf(page));
});

test("the rest links only to the first part of its own build: what it imports is named for the module's hash", () => {
  const hash = crypto.createHash("sha256").update(files[1]).digest("hex").slice(0, 12);
  const names = WebAssembly.Module.imports(rest).map((entry) => entry.name).filter((name) => name !== "memory");
  assert.ok(names.length > 0);
  assert.deepEqual(names.filter((name) => !name.startsWith(`${hash}.`)), []);
});
