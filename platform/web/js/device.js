// Device services: the screen kept on while playing (Wake Lock, taken again
// when the page comes back), links in a new tab, the platform.
MKWeb.device = {
  awake: false,
  lock: null,
  keepAwake: function (on) {
    this.awake = on;
    var self = this;
    if (!on) { if (this.lock) this.lock.release().catch(function () {}); this.lock = null; return; }
    if (this.lock || !navigator.wakeLock || document.hidden) return;
    navigator.wakeLock.request('screen').then(function (l) {
      self.lock = l;
      l.addEventListener('release', function () { self.lock = null; });
    }, function () {});
  },
  openUrl: function (url) {
    // With noopener the browser gives no window back: the tab opened.
    window.open(url, '_blank', 'noopener');
    return true;
  },
  // 1 Android, 2 iOS, 0 anything else.
  os: function () {
    var ua = navigator.userAgent || '';
    if (/Android/i.test(ua)) return 1;
    if (/iPhone|iPad|iPod/.test(ua) || (/Macintosh/.test(ua) && navigator.maxTouchPoints > 1)) return 2;
    return 0;
  }
};
document.addEventListener('visibilitychange', function () {
  if (!document.hidden && MKWeb.device.awake) MKWeb.device.keepAwake(true);
});
