// Writes the game's first screen into the page, so that it shows before any script has run: the
// module runs through the page's own host, as the page runs it, until the game first waits for
// input, and what it wrote after its clearing of the window goes into the parts of the page's
// screen, laid out as the page's screen lays it out. The page is then read back: a first screen
// that is not what the game wrote fails the build.
//   node first-screen.js MODULE.wasm GAME-TEXTS.js PAGE.html OUTPUT.html
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");
const { webcrypto: crypto } = require("node:crypto"); // a global only from Node 19 on

const [wasm, texts, page, written] = process.argv.slice(2);
const context = vm.createContext({ TextEncoder, TextDecoder, console, crypto, WebAssembly });
for (const script of [texts, path.join(__dirname, "screen.js"), path.join(__dirname, "wasi.js")]) {
  vm.runInContext(fs.readFileSync(script, "utf8"), context, { filename: script });
}
const { clear } = vm.runInContext("gameTexts", context);
const Screen = vm.runInContext("Screen", context);

// A part of the screen: its element, and the text it holds.
const part = (id) => new RegExp(`(<span id="${id}"[^>]*>)([^<]*)(</span>)`);
const escaped = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const unescaped = (html) => html.replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&");

let output = "";
let waited = false;
// Nothing is typed: the first read waits, and the run ends there as by an interrupt.
const input = {
  read: () => null,
  wait: () => {
    waited = true;
    return Promise.resolve("interrupt");
  },
};
vm.runInContext("WasiHost", context)
  .run(new WebAssembly.Module(fs.readFileSync(wasm)), {
    input,
    output: (fd, bytes) => {
      output += fd === 1 ? new TextDecoder().decode(bytes) : "";
    },
  })
  .then((status) => {
    if (!waited || !output.startsWith(clear)) {
      throw new Error(`the game ended (${status}) without clearing the window and waiting for input: ${JSON.stringify(output)}`);
    }
    const parts = Screen.laidOut(output.slice(clear.length));
    let html = fs.readFileSync(page, "utf8");
    Screen.PARTS.forEach((id, i) => {
      if (!part(id).test(html)) {
        throw new Error(`${page} has no ${id} element`);
      }
      html = html.replace(part(id), (_, open, __, close) => `${open}${escaped(parts[i])}${close}`);
    });
    fs.writeFileSync(written, html);
    const made = fs.readFileSync(written, "utf8");
    const shown = Screen.PARTS.map((id) => unescaped(made.match(part(id))[2]));
    if (JSON.stringify(shown) !== JSON.stringify(parts)) {
      throw new Error(`${written} shows ${JSON.stringify(shown)}, where the game writes ${JSON.stringify(parts)}`);
    }
  })
  .catch((error) => {
    console.error(`first-screen.js: ${error.message}`);
    process.exitCode = 1;
  });
