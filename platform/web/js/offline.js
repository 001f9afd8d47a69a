// Offline use: the service worker (page/sw.js) keeps the app's shell from
// the first visit on; once the app runs, it also fetches the whole sound
// bank into its cache in the background, one sound at a time, paused while
// the app waits for sounds of its own and while the user plays (a touch or
// a key in the last few seconds), with its progress as a thin line at the
// bottom of the screen. A service worker that cannot keep the
// app (the browser's storage too small) is told once.
MKWeb.offline = {
  // How long after the app starts the background download begins.
  startDelayMs: 3000,
  done: false,
  progress: null,  // {done, total} of the background download
  started: false,

  worker: function () {
    return navigator.serviceWorker && navigator.serviceWorker.controller;
  },
  // The background waits while sounds of the app load, and for this long
  // after the user last played.
  playingMs: 3000,
  loads: 0,
  // The number of sound loads of the app under way.
  busy: function (n) {
    this.loads = n;
    this.hold();
  },
  // A touch or a key went down.
  played: function () {
    var self = this;
    this.playedAt = performance.now();
    clearTimeout(this.playTimer);
    this.playTimer = setTimeout(function () { self.hold(); }, this.playingMs + 50);
    this.hold();
  },
  hold: function () {
    var w = this.worker();
    if (!w || !this.started) return;
    var held = this.loads > 0 || performance.now() - (this.playedAt || -Infinity) < this.playingMs;
    if (held !== this.held) {
      this.held = held;
      w.postMessage({type: held ? 'bank-hold' : 'bank-go'});
    }
  },
  start: function () {
    var settings = Module.mkSettings || {};
    if (settings.cacheBank === false || this.started || this.done) return;
    var w = this.worker();
    if (!w) return;
    this.started = true;
    this.held = false;
    w.postMessage({type: 'bank-fetch'});
    this.hold();
  },
  // What the service worker reports.
  message: function (m) {
    if (!m || typeof m !== 'object') return;
    if (m.type === 'bank-progress') {
      this.progress = {done: m.done, total: m.total};
      this.done = m.done >= m.total;
      MKWeb.notice.progress(this.done ? null : m.done / Math.max(1, m.total), 'bankProgress',
        {pct: Math.round(100 * m.done / Math.max(1, m.total))});
    } else if (m.type === 'bank-failed') {
      this.started = false;
      MKWeb.notice.progress(null);
      if (m.quota) MKWeb.notice.say('offlineQuota', null, true);
      else MKWeb.log('the sound bank is not all kept for offline use yet: ' + m.error);
    } else if (m.type === 'install-failed') {
      this.installTold = true;
      MKWeb.notice.say(m.quota ? 'offlineQuota' : 'offlineFailed', null, true);
    }
  }
};

(function () {
  if (!window.MK_OFFLINE) return;
  navigator.serviceWorker.addEventListener('message', function (e) { MKWeb.offline.message(e.data); });
  navigator.serviceWorker.startMessages();
  // A worker that fails to install becomes redundant; it says why itself
  // (install-failed), else this says it could not.
  var watch = function (w) {
    if (!w) return;
    w.addEventListener('statechange', function () {
      if (w.state !== 'redundant' || navigator.serviceWorker.controller) return;
      setTimeout(function () { if (!MKWeb.offline.installTold) MKWeb.notice.say('offlineFailed', null, true); }, 500);
    });
  };
  var register = function () {
    navigator.serviceWorker.register('sw.js').then(function (reg) {
      watch(reg.installing);
      reg.addEventListener('updatefound', function () { watch(reg.installing); });
    }, function (e) {
      MKWeb.log('no service worker: ' + e);
    });
  };
  // The network is back: a background download cut short goes on.
  window.addEventListener('online', function () { MKWeb.offline.start(); });
  // Once the app runs the worker comes, and once it controls the page the
  // bank follows.
  var later = function () { setTimeout(function () { MKWeb.offline.start(); }, MKWeb.offline.startDelayMs); };
  navigator.serviceWorker.addEventListener('controllerchange', later);
  Module.postRun = Module.postRun || [];
  Module.postRun.push(function () { register(); later(); });
})();
