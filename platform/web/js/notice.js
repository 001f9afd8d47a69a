// The page's own notices: one short line at the bottom of the screen for a
// few seconds, in the interface language (page/texts.js), that never takes
// the input; and the thin progress line of a download in the background.
// A notice asked for before the app draws waits for its first frame.
MKWeb.notice = {
  showMs: 5000,
  said: {},     // notices said once already, by key
  waiting: [],
  // Shows a notice now; `once` says it only the first time in this page.
  say: function (key, vars, once) {
    if (once) {
      if (this.said[key]) return;
      this.said[key] = true;
    }
    if (!MKWeb.frames) { this.waiting.push([key, vars]); return; }
    var el = document.getElementById('mk-notice');
    if (!el) return;
    el.textContent = MKText.get(key, vars);
    el.dir = 'auto';
    el.classList.add('shown');
    this.last = key;
    clearTimeout(this.timer);
    this.timer = setTimeout(function () { el.classList.remove('shown'); }, this.showMs);
  },
  // The first frame: what waited is said.
  frame: function () {
    if (!this.waiting.length) return;
    var w = this.waiting.splice(0);
    for (var i = 0; i < w.length; i++) this.say(w[i][0], w[i][1]);
  },
  // The background download's progress, 0..1; null hides it.
  progress: function (share, key, vars) {
    var box = document.getElementById('mk-bank'), bar = document.getElementById('mk-bank-bar');
    if (!box) return;
    if (share === null) { box.style.display = 'none'; return; }
    box.style.display = 'block';
    bar.style.width = Math.round(100 * Math.min(1, share)) + '%';
    box.title = key ? MKText.get(key, vars) : '';
  }
};
