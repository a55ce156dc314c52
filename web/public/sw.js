// Service worker of the web version. It exists so the page can be installed as an app: it
// takes over at once and handles no requests, so every answer comes fresh from the network.
self.addEventListener('install', function () {
  self.skipWaiting();
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});
