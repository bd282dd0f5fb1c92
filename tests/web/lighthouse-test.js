// The served page as Lighthouse, the field's own checker, judges it in Debian's Chromium, with
// a phone's and a desktop's settings: 100 for accessibility, best practices and SEO, which do
// not depend on the machine's speed. Its performance does; bench/web-run measures that.
//   node lighthouse-test.js SITE_DIR     (lighthouse on NODE_PATH)
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");
const { esModule, lighthouseChromium, serve } = require("./common.js");

const site = path.resolve(process.argv[2]);

let server;
let origin;
let chrome;

before(async () => {
  ({ server, origin } = await serve(site));
  chrome = await lighthouseChromium();
});

after(async () => {
  await chrome?.kill();
  server?.close();
});

for (const formFactor of ["mobile", "desktop"]) {
  test(`Lighthouse, as on a ${formFactor === "mobile" ? "phone" : "desktop"}: 100 for accessibility, best practices and SEO`, async () => {
    const { default: lighthouse } = await esModule("lighthouse");
    const config = formFactor === "desktop" ? (await esModule("lighthouse/core/config/desktop-config.js")).default : undefined;
    const { lhr } = await lighthouse(
      origin,
      { port: chrome.port, output: "json", logLevel: "error", onlyCategories: ["accessibility", "best-practices", "seo"] },
      config,
    );
    for (const category of ["accessibility", "best-practices", "seo"]) {
      const failed = lhr.categories[category].auditRefs
        .map((ref) => lhr.audits[ref.id])
        .filter((audit) => audit.score !== null && audit.score < 1)
        .map((audit) => `${audit.id}: ${audit.title}`);
      assert.equal(lhr.categories[category].score, 1, `${category}: ${failed.join("; ")}`);
    }
  });
}
