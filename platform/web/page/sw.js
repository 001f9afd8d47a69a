// The service worker: the page works offline after its first visit. The
// app's shell is cached on install; sounds are cached as they are fetched,
// and the page has the whole bank fetched in the background (bank-fetch:
// one sound at a time, held while the page waits for sounds of its own);
// anything else (the library server) goes to the network. scripts/web.sh
// stamps VERSION with a hash of the shell and SOUNDS_VERSION with one of
// the sounds, so that a new build replaces what changed and keeps the rest.
var VERSION = '__VERSION__';
var SHELL = 'maqamkeys-shell-' + VERSION;
var SOUNDS = 'maqamkeys-sounds-' + '__SOUNDS_VERSION__';
var FILES = ['./', 'index.html', 'page.css', 'texts.js', 'settings.js', 'loader.js', 'fflate.js', 'maqamkeys.js',
             'maqamkeys.wasm', 'master.wasm', 'maqamkeys.data', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png',
             'icon-maskable-192.png', 'icon-maskable-512.png', 'sounds/index.json'];

// Tells every page of the app (controlled or not yet).
function tell(message) {
  return self.clients.matchAll({includeUncontrolled: true, type: 'window'}).then(function (all) {
    all.forEach(function (c) { c.postMessage(message); });
  });
}

function isQuota(e) { return !!e && (e.name === 'QuotaExceededError' || /quota/i.test(String(e.message || e))); }

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(SHELL).then(function (c) { return c.addAll(FILES); }).then(function () {
    return self.skipWaiting();
  }, function (err) {
    // Nothing half-kept stays; the page says why it cannot work offline.
    return caches.delete(SHELL).then(function () {
      return tell({type: 'install-failed', quota: isQuota(err), error: String(err)});
    }).then(function () { throw err; });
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
  var isSound = rel.indexOf('sounds/') === 0 && rel !== 'sounds/index.json';
  var isShell = rel === '' || FILES.indexOf(rel) >= 0;
  if (!isSound && !isShell) return;
  e.respondWith(caches.match(e.request, {ignoreSearch: isShell}).then(function (hit) {
    if (hit) return hit;
    return fetch(e.request).then(function (r) {
      if (r.ok && isSound) {
        var copy = r.clone();
        e.waitUntil(caches.open(SOUNDS).then(function (c) { return c.put(e.request, copy); }).catch(function (err) {
          return tell({type: 'bank-failed', quota: isQuota(err), error: String(err)});
        }));
      }
      return r;
    });
  }));
});

// The whole bank in the background.
var bank = {running: null, held: false};

function waitWhileHeld() {
  if (!bank.held) return Promise.resolve();
  return new Promise(function (r) { setTimeout(r, 200); }).then(waitWhileHeld);
}

function fetchBank() {
  return caches.match('sounds/index.json').then(function (hit) {
    return hit || fetch('sounds/index.json');
  }).then(function (r) {
    if (!r.ok) throw new Error('HTTP ' + r.status);
    return r.json();
  }).then(function (index) {
    var names = Object.keys(index), done = 0;
    return caches.open(SOUNDS).then(function (cache) {
      var step = function (i) {
        if (i >= names.length) return tell({type: 'bank-progress', done: done, total: names.length});
        var url = 'sounds/' + encodeURIComponent(names[i]) + '.ogg';
        return waitWhileHeld().then(function () { return cache.match(url); }).then(function (hit) {
          if (hit) return null;
          return fetch(url).then(function (r) {
            if (!r.ok) throw new Error(url + ': HTTP ' + r.status);
            return cache.put(url, r);
          });
        }).then(function () {
          done++;
          if (done % 10 === 0 || done === names.length) return tell({type: 'bank-progress', done: done, total: names.length});
        }).then(function () { return step(i + 1); });
      };
      return step(0);
    });
  }).catch(function (err) {
    return tell({type: 'bank-failed', quota: isQuota(err), error: String(err)});
  });
}

self.addEventListener('message', function (e) {
  var m = e.data || {};
  if (m.type === 'bank-hold') bank.held = true;
  else if (m.type === 'bank-go') bank.held = false;
  else if (m.type === 'bank-fetch') {
    if (!bank.running) bank.running = fetchBank().then(function () { bank.running = null; });
    e.waitUntil(bank.running);
  }
});
