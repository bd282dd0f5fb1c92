"use strict";
// The page's service worker, where the page is served: it keeps the page's files in a cache
// named by their content, so that the game plays offline after a first visit. A build that
// changes any file has a new worker, which takes its own files at once, from the network and
// never from the browser's cache, which may hold the files before, and deletes the caches
// before; a page already open keeps what it has loaded, and a game in progress goes on
// undisturbed.

const CACHE = "@CACHE@";
const FILES = [@FILES@];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: "reload" }))))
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
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((cached) => cached ?? fetch(event.request))
    .catch(() => Response.error()));
});
