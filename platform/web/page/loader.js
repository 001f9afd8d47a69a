// Loads the app: the settings (the page's, then ?server= for a server on
// this machine and ?fast= of the address), the loading screen with the
// shipped files' progress, the service worker for offline use (js/offline.js
// follows it), full screen and landscape on the first touch of a phone.
(function () {
  var settings = Object.assign({}, window.MK_SETTINGS || {});
  var query = new URLSearchParams(location.search);
  // A link's ?server= may point the page at a library server on this
  // machine (development, tests) but nowhere else: the page's uploads carry
  // the player's e-mail, and a crafted link must not send them away.
  if (query.has('server')) {
    try {
      var asked = new URL(query.get('server'));
      if (/^https?:$/.test(asked.protocol) && /^(127\.0\.0\.1|localhost|\[::1\])$/.test(asked.hostname)) {
        settings.server = asked.origin;
      }
    } catch (e) { /* not an address: the page's own setting stays */ }
  }
  // Notes start when their touch arrives; ?fast=0 starts them in the next
  // frame instead (for comparing the two).
  if (query.has('fast')) settings.fastPress = query.get('fast');
  if (!settings.server) settings.server = location.origin;

  var bar = document.getElementById('mk-progress'), status = document.getElementById('mk-status');
  MKText.apply();
  status.textContent = MKText.get('loading');
  window.MK_TIMES = {start: performance.now()};
  window.Module = {
    canvas: document.getElementById('canvas'),
    mkSettings: settings,
    // emscripten reports the package download as "... (done/total)".
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        bar.style.width = Math.round(100 * Number(m[1]) / Math.max(1, Number(m[2]))) + '%';
        status.textContent = MKText.get('loadingSize', {mb: Math.max(1, Math.round(Number(m[2]) / 1e6))});
      } else if (text) {
        status.textContent = text;
      }
    },
    mkStarted: function () {
      bar.style.width = '100%';
      window.MK_TIMES.started = performance.now();
      document.getElementById('mk-loading').style.display = 'none';
    },
    printErr: function (text) { console.warn(text); },
    onAbort: function () { status.textContent = MKText.get('loadFailed'); }
  };
  var script = document.createElement('script');
  script.src = 'maqamkeys.js';
  // fflate (zip inflation) first: the app's zip reader calls it.
  var inflate = document.createElement('script');
  inflate.src = 'fflate.js';
  document.body.appendChild(inflate);
  script.onerror = function () { status.textContent = MKText.get('loadFailed'); };
  document.body.appendChild(script);

  // The service worker (registered once the app runs, js/offline.js, so
  // that it does not compete with the first load) needs a secure page.
  window.MK_OFFLINE = 'serviceWorker' in navigator &&
    (location.protocol === 'https:' || location.hostname === '127.0.0.1' || location.hostname === 'localhost');
  // A phone goes full screen in landscape on its first touch (browsers allow
  // both only after a gesture).
  var once = function () {
    window.removeEventListener('touchend', once);
    var el = document.documentElement;
    if (el.requestFullscreen && !document.fullscreenElement) {
      el.requestFullscreen({navigationUI: 'hide'}).then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
      }).catch(function () {});
    }
  };
  window.addEventListener('touchend', once);
})();
