// Touch and mouse on the canvas: every event goes to the C++ side at once
// (a press starts its note before the next frame), in layout units. The
// page neither scrolls, zooms nor selects text under the fingers. The audio
// context starts on the first touch or click, as browsers require.
//
// What is held (each finger, the mouse, each play key) has a token; a sound
// started while something is held belongs to it (MKWeb.sound.released).
MKWeb.input = {
  downs: [],  // {time, x, y} of the latest presses, for the latency figures
  held: new Set(),
  pressing: null,  // the token of the press being handed over now
  // The holders of a sound started now: the press being handed over, or
  // everything held (a note the frame starts); null when nothing is held.
  holders: function () {
    if (this.pressing) return new Set([this.pressing]);
    return this.held.size ? new Set(this.held) : null;
  },
  hold: function (token, down, hand) {
    if (down) {
      this.held.add(token);
      this.pressing = token;
      try { hand(); } finally { this.pressing = null; }
      return;
    }
    hand();
    if (this.held.delete(token)) MKWeb.sound.released(token);
  },
  letGoAll: function () {
    var tokens = Array.from(this.held);
    this.held.clear();
    tokens.forEach(function (t) { MKWeb.sound.released(t); });
  },
  setup: function (canvas) {
    var send = function (kind, id, phase, clientX, clientY) {
      var p = MKWeb.draw.toLayout(clientX, clientY);
      var token = (kind ? 't' : 'm') + id;
      var hand = function () { Module._mk_web_pointer(kind, id, phase, p[0], p[1]); };
      if (phase === 1) hand(); else MKWeb.input.hold(token, phase === 0, hand);
    };
    var touches = function (phase) {
      return function (e) {
        e.preventDefault();
        if (phase === 0) MKWeb.sound.unlock();
        for (var i = 0; i < e.changedTouches.length; i++) {
          var t = e.changedTouches[i];
          if (phase === 0) MKWeb.input.pressed(e.timeStamp);
          send(1, t.identifier, phase, t.clientX, t.clientY);
        }
      };
    };
    var opts = {passive: false};
    canvas.addEventListener('touchstart', touches(0), opts);
    canvas.addEventListener('touchmove', touches(1), opts);
    canvas.addEventListener('touchend', touches(2), opts);
    canvas.addEventListener('touchcancel', touches(2), opts);
    var mouseDown = false;
    canvas.addEventListener('mousedown', function (e) {
      if (e.button !== 0) return;
      e.preventDefault();
      MKWeb.sound.unlock();
      mouseDown = true;
      MKWeb.input.pressed(e.timeStamp);
      send(0, 0, 0, e.clientX, e.clientY);
    });
    window.addEventListener('mousemove', function (e) { if (mouseDown) send(0, 0, 1, e.clientX, e.clientY); });
    window.addEventListener('mouseup', function (e) {
      if (e.button !== 0 || !mouseDown) return;
      mouseDown = false;
      send(0, 0, 2, e.clientX, e.clientY);
    });
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    // The computer keyboard plays the keys by their physical position.
    var key = function (down) {
      return function (e) {
        if (MKWeb.dialogs.shown) return;
        var name = (e.code || '').replace(/^Key|^Digit/, '');
        if (!name) return;
        if (down && !e.repeat) MKWeb.sound.unlock();
        var n = lengthBytesUTF8(name) + 1, ptr = Module._malloc(n);
        stringToUTF8(name, ptr, n);
        if (down && !e.repeat) MKWeb.input.pressed(e.timeStamp);
        var plays = 0;
        var hand = function () {
          plays = Module._mk_web_key(ptr, down ? 1 : 0, e.repeat ? 1 : 0, (e.ctrlKey || e.altKey || e.metaKey) ? 1 : 0);
        };
        if (down && e.repeat) hand(); else MKWeb.input.hold('k' + name, down, hand);
        Module._free(ptr);
        if (plays && !(e.ctrlKey || e.altKey || e.metaKey)) e.preventDefault();
      };
    };
    window.addEventListener('keydown', key(true));
    window.addEventListener('keyup', key(false));
    // A hidden page lets every finger go (no stuck notes).
    var letGo = function () { Module._mk_web_release_all(); MKWeb.input.letGoAll(); };
    document.addEventListener('visibilitychange', function () { if (document.hidden) letGo(); });
    window.addEventListener('blur', letGo);
  },
  lags: [],  // how long each press waited for the page's thread (ms)
  pressed: function (time) {
    if (MKWeb.offline) MKWeb.offline.played();
    this.lags.push(performance.now() - time);
    if (this.lags.length > 200) this.lags.splice(0, 100);
    this.downs.push(time);
    if (this.downs.length > 200) this.downs.splice(0, 100);
    MKWeb.sound.lastPress = time;
  }
};
