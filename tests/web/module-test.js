// The two WebAssembly modules: the WASI program, a command that needs nothing but WASI preview
// 1, and the page's module, the same with the exports through which Asyncify waits for input.
//   node module-test.js PROGRAM.wasm PAGE_MODULE.wasm
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");

const [program, page] = process.argv.slice(2).map((file) => new WebAssembly.Module(fs.readFileSync(file)));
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
