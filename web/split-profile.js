// Writes the profile by which wasm-split cuts the page's module in two: the functions that run
// until the game first waits for input, when its first screen is shown. The module, made by
// wasm-split --instrument, runs through the page's own host, as the page runs it, and that far.
//   node split-profile.js INSTRUMENTED.wasm PROFILE
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const [instrumented, profile] = process.argv.slice(2);
let instance = null;
const page = vm.createContext({
  TextEncoder,
  TextDecoder,
  console,
  WebAssembly: Object.assign(Object.create(WebAssembly), {
    instantiate: async (...given) => {
      instance = await WebAssembly.instantiate(...given);
      return instance;
    },
  }),
});
vm.runInContext(fs.readFileSync(path.join(__dirname, "wasi.js"), "utf8"), page, { filename: "wasi.js" });

// Nothing is typed: the first read waits, and once the host has unwound the module's stack the
// profile is written and the run ends.
const input = {
  read: () => null,
  wait: () => Promise.resolve().then(() => {
    const memory = instance.exports.memory;
    const at = memory.grow(1) * 65536;
    const size = instance.exports.__write_profile(at, 65536);
    fs.writeFileSync(profile, new Uint8Array(memory.buffer, at, size));
    return "interrupt";
  }),
};
vm.runInContext("WasiHost", page)
  .run(new WebAssembly.Module(fs.readFileSync(instrumented)), { input, output: () => {} })
  .then((status) => {
    if (instance === null || !fs.existsSync(profile)) {
      throw new Error(`the module ended (${status}) before it waited for input`);
    }
  });
