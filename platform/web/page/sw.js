// The service worker: the page works offline after its first visit. The
// app's shell is cached on install; sounds are cached as the instruments
// first need them; anything else (the library server) goes to the network.
// scripts/web.sh stamps VERSION with a hash of the shell, so that a new
// build replaces the old cache.
var VERSION = '__VERSION__';
var SHELL = 'maqamkeys-shell-' + VERSION;
var SOUNDS = 'maqamkeys-sounds-' + VERSION;
var FILES = ['./', 'index.html', 'page.css', 'settings.js', 'loader.js', 'fflate.js', 'maqamkeys.js', 'maqamkeys.wasm',
             'maqamkeys.data', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'sounds/index.json'];

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(SHELL).then(function (c) { return c.addAll(FILES); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k !== SHELL && k !== SOUNDS; }).map(function (k) {
      return caches.delete(k);
    }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (e) {
  var url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== self.location.origin) return;
  var scope = new URL(self.registration.scope);
  if (url.pathname.indexOf(scope.pathname) !== 0) return;
  var rel = url.pathname.slice(scope.pathname.length);
  var isSound = rel.indexOf('sounds/') === 0;
  var isShell = rel === '' || FILES.indexOf(rel) >= 0;
  if (!isSound && !isShell) return;
  e.respondWith(caches.match(e.request, {ignoreSearch: isShell}).then(function (hit) {
    if (hit) return hit;
    return fetch(e.request).then(function (r) {
      if (r.ok && isSound) {
        var copy = r.clone();
        caches.open(SOUNDS).then(function (c) { c.put(e.request, copy); });
      }
      return r;
    });
  }));
});
