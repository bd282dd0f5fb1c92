"use strict";
// The page's service worker, where the page is served: it keeps the page's files in a cache
// named by their content, so that the game plays offline after a first visit. It takes each
// file from the browser's cache, which holds what the page has just downloaded, where that is
// its own build's (by its SHA-256), and else from the network; a file of another build never
// goes into its cache. A build that changes any file has a new worker, which takes its own
// files at once and deletes the caches before; a page already open keeps what it has loaded,
// and a game in progress goes on undisturbed.

const CACHE = "@CACHE@";
const FILES = [@FILES@]; // each file's address and SHA-256

const sha256 = async (response) =>
  [...new Uint8Array(await crypto.subtle.digest("SHA-256", await response.arrayBuffer()))]
    .map((byte) => byte.toString(16).padStart(2, "0"))
    .join("");

// The build's own copy of a file, from the browser's cache where it holds it, else afresh.
async function own([file, hash]) {
  for (const cache of ["default", "reload"]) {
    const response = await fetch(file, { cache });
    if (response.ok && (await sha256(response.clone())) === hash) {
      return [file, response];
    }
  }
  throw new Error(`${file} is another build's`);
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    Promise.all(FILES.map(own))
      .then(async (responses) => {
        const cache = await caches.open(CACHE);
        await Promise.all(responses.map(([file, response]) => cache.put(file, response)));
      })
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// The build's own files from its cache; anything else, or a file it lacks, from the network,
// whose failure the page sees as its own (and tries again).
self.addEventListener("fetch", (event) => {
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(event.request, { ignoreSearch: true }))
      .then((cached) => cached ?? fetch(event.request))
      .catch(() => Response.error()),
  );
});
