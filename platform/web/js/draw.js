// Drawing on the page's canvas: the 1280 x 720 layout scaled to fit, centred,
// the rest black.
//
// The canvas's backing store has at most `maxScale` pixels per layout unit
// (the shipped pictures' density, which the C++ side sets from their list);
// the page's compositor scales it up to the screen. A phone's 3x screen
// (2532 x 1170 pixels) is so drawn at about 1600 x 900, a third of the work
// and memory, for text and pictures that stay sharp enough at arm's length.
//
// Pictures are decoded by the browser from the files the C++ side names, at
// the size they are drawn at on this canvas (not at the 2x masters' size),
// when they are first drawn: every state of a picture of a few states (a
// key's pressed look is there when the key is first pressed), the drawn
// state and the next ones of an animation. What is decoded is kept within a
// budget, least recently drawn out first; an animation's frames go as soon
// as it has moved on. A picture whose pixels are not there yet is skipped
// for that frame (an animation shows its latest frame that is there).
MKWeb.draw = {
  layoutW: 1280,
  layoutH: 720,
  maxScale: 1.25,
  // Decoded pictures beyond this are released, least recently drawn first.
  budgetBytes: 12e6,
  // Pictures of more states than this are animations (the logo's 24
  // frames), decoded frame by frame; others (a key's looks, the note
  // symbols) are decoded and kept whole.
  fewStates: 8,
  // An animation's frame not drawn for this many frames is released.
  animationKeep: 30,
  pictures: new Map(),  // picture id -> {states: [{path, bmp, scale, loading}], w, h, canvas}
  decodedBytes: 0,
  frame: 0,            // frames recorded so far
  stack: [],           // contexts drawn into (an off-screen canvas on top)
  scale: 1, ox: 0, oy: 0,
  measures: new Map(),
  texts: null,         // set to [] to keep every frame's texts (frameTexts)
  fonts: 'MKLatin, MKArabic, sans-serif',

  setup: function (canvas) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d', {alpha: false});
  },
  // Fits the canvas's backing store to its size on the page, capped; true
  // when it changed (everything is drawn again).
  fit: function () {
    var c = this.canvas, dpr = window.devicePixelRatio || 1;
    var cw = Math.max(1, c.clientWidth * dpr), ch = Math.max(1, c.clientHeight * dpr);
    var full = Math.min(cw / this.layoutW, ch / this.layoutH);
    var f = Math.min(1, this.maxScale / full);
    var w = Math.max(1, Math.round(cw * f)), h = Math.max(1, Math.round(ch * f));
    var changed = c.width !== w || c.height !== h;
    if (changed) { c.width = w; c.height = h; }
    this.scale = Math.min(w / this.layoutW, h / this.layoutH);
    this.ox = (w - this.layoutW * this.scale) / 2;
    this.oy = (h - this.layoutH * this.scale) / 2;
    return changed;
  },
  // A point of the page (client coordinates) in layout units.
  toLayout: function (clientX, clientY) {
    var r = this.canvas.getBoundingClientRect(), k = this.canvas.width / Math.max(1, r.width);
    return [((clientX - r.left) * k - this.ox) / this.scale, ((clientY - r.top) * k - this.oy) / this.scale];
  },
  rgba: function (r, g, b, a) { return 'rgba(' + r + ',' + g + ',' + b + ',' + (a / 255) + ')'; },
  target: function () { return this.stack.length ? this.stack[this.stack.length - 1] : this.ctx; },

  // A state's file of a picture of w x h layout units.
  image: function (id, state, path, w, h) {
    var p = this.pictures.get(id);
    if (!p) { p = {states: [], w: w, h: h}; this.pictures.set(id, p); }
    p.states[state] = p.states[state] || {path: path, bmp: null, scale: 0, loading: false, used: 0};
  },
  // Asks the browser to decode a state at the canvas's scale now.
  decode: function (id, p, state) {
    var st = p.states[state], self = this, scale = this.scale;
    if (!st || st.loading || !st.path) return;
    if (st.bmp && Math.abs(st.scale - scale) < 0.05 * scale) return;
    var bytes;
    try { bytes = FS.readFile(st.path); } catch (e) { st.path = null; return; }
    st.loading = true;
    var type = /\.webp$/.test(st.path) ? 'image/webp' : /\.jpe?g$/i.test(st.path) ? 'image/jpeg' : 'image/png';
    var size = {resizeWidth: Math.max(1, Math.round(p.w * scale)), resizeHeight: Math.max(1, Math.round(p.h * scale)),
                resizeQuality: 'high'};
    createImageBitmap(new Blob([bytes], {type: type}), size).then(function (bmp) {
      st.loading = false;
      if (self.pictures.get(id) !== p) { bmp.close(); return; }
      self.forget(st);
      st.bmp = bmp;
      st.scale = scale;
      st.used = self.frame;
      self.decodedBytes += bmp.width * bmp.height * 4;
      self.arrived.add(id);
    }, function () {
      MKWeb.log('cannot decode ' + st.path);
      st.loading = false;
      st.path = null;
    });
  },
  // Releases a state's pixels (they are decoded again when drawn again).
  forget: function (st) {
    if (!st.bmp) return;
    this.decodedBytes -= st.bmp.width * st.bmp.height * 4;
    if (st.bmp.close) st.bmp.close();
    st.bmp = null;
  },
  release: function (id) {
    var p = this.pictures.get(id), self = this;
    if (!p) return;
    if (p.canvas) { this.decodedBytes -= p.canvas.width * p.canvas.height * 4; p.canvas.width = p.canvas.height = 0; }
    p.states.forEach(function (st) { if (st) self.forget(st); });
    this.pictures.delete(id);
  },
  // The pixels to draw a state with now, asking for what is missing.
  pixels: function (id, state) {
    var p = this.pictures.get(id);
    if (!p) return null;
    if (p.canvas) return p.canvas;
    var n = p.states.length, st = p.states[state];
    if (!st) return null;
    st.used = this.frame;
    if (n <= this.fewStates) {
      for (var s = 0; s < n; s++) this.decode(id, p, s);
    } else {
      for (var k = 0; k < 3; k++) this.decode(id, p, (state + k) % n);
    }
    if (st.bmp) return st.bmp;
    // An animation shows its latest frame that is there.
    if (n > this.fewStates) {
      for (var back = 1; back < n; back++) {
        var prev = p.states[(state - back + n) % n];
        if (prev && prev.bmp) return prev.bmp;
      }
    }
    return null;
  },
  // Keeps the decoded pictures within the budget (run after a presented
  // frame). A picture of a few states goes whole (its states are decoded
  // together), an animation frame by frame.
  evict: function () {
    var self = this, now = this.frame, old = [];
    this.pictures.forEach(function (p) {
      if (p.canvas) return;
      if (p.states.length > self.fewStates) {
        p.states.forEach(function (st) { if (st && st.bmp && now - st.used > self.animationKeep) self.forget(st); });
        return;
      }
      var used = 0, bytes = 0;
      p.states.forEach(function (st) {
        if (!st) return;
        used = Math.max(used, st.used);
        if (st.bmp) bytes += st.bmp.width * st.bmp.height * 4;
      });
      if (bytes && used < now) old.push({p: p, used: used});
    });
    if (this.decodedBytes <= this.budgetBytes) return;
    old.sort(function (a, b) { return a.used - b.used; });
    for (var i = 0; i < old.length && this.decodedBytes > this.budgetBytes; i++) {
      old[i].p.states.forEach(function (st) { if (st) self.forget(st); });
    }
  },
  // Whether a picture's pixels are there (for the loader and the tests).
  ready: function (id, state) {
    var p = this.pictures.get(id);
    if (!p) return false;
    if (p.canvas) return true;
    var st = p.states[state || 0];
    return !!(st && st.bmp);
  },

  // Carrying out a frame's calls (on the canvas or into an off-screen one).
  paint: {
    picture: function (ctx, id, state, x, y, w, h, opacity, flipX, flipY, angle) {
      var img = this.pixels(id, state);
      if (!img) return;
      ctx.save();
      ctx.globalAlpha = opacity;
      if (!angle && !flipX && !flipY) {
        ctx.drawImage(img, x, y, w, h);
      } else {
        // A negative scale mirrors about the origin; the angle turns about the
        // centre of the rectangle drawn, counter-clockwise.
        var cx = flipX ? x - w / 2 : x + w / 2, cy = flipY ? y - h / 2 : y + h / 2;
        ctx.translate(cx, cy);
        if (angle) ctx.rotate(-angle * Math.PI / 180);
        ctx.scale(flipX ? -1 : 1, flipY ? -1 : 1);
        ctx.drawImage(img, -w / 2, -h / 2, w, h);
      }
      ctx.restore();
    },
    text: function (ctx, text, x, y, size, r, g, b, a, halign, valign, wrap) {
      var t = this.layoutText(text, size, halign, valign, wrap, x, y);
      ctx.save();
      ctx.font = t.font;
      ctx.direction = 'ltr';
      ctx.textBaseline = 'top';
      ctx.fillStyle = this.rgba(r, g, b, a);
      for (var i = 0; i < t.lines.length; i++) {
        var lx = halign === 1 ? t.left + (t.bw - t.widths[i]) / 2 : halign === 2 ? t.left + t.bw - t.widths[i] : t.left;
        // The app's texts are shaped and in display order already: a
        // left-to-right override keeps the browser from reordering them.
        ctx.fillText('\u202D' + t.lines[i] + '\u202C', lx, t.top + i * t.lh + size * 0.1);
      }
      ctx.restore();
    },
    rect: function (ctx, x, y, w, h, r, g, b, a) {
      ctx.fillStyle = this.rgba(r, g, b, a);
      ctx.fillRect(x, y, w, h);
    },
    circle: function (ctx, cx, cy, radius, r, g, b, a) {
      ctx.fillStyle = this.rgba(r, g, b, a);
      ctx.beginPath();
      ctx.arc(cx, cy, radius, 0, 2 * Math.PI);
      ctx.fill();
    }
  },
  // The layout units a call covers: [left, top, right, bottom].
  box: {
    picture: function (id, state, x, y, w, h, opacity, flipX, flipY, angle) {
      var cx = flipX ? x - w / 2 : x + w / 2, cy = flipY ? y - h / 2 : y + h / 2, hw = w / 2, hh = h / 2;
      if (angle) {
        var a = angle * Math.PI / 180, c = Math.abs(Math.cos(a)), s = Math.abs(Math.sin(a));
        var rw = hw * c + hh * s, rh = hw * s + hh * c;
        hw = rw;
        hh = rh;
      }
      return [cx - hw, cy - hh, cx + hw, cy + hh];
    },
    text: function (text, x, y, size, r, g, b, a, halign, valign, wrap) {
      var t = this.layoutText(text, size, halign, valign, wrap, x, y), m = size * 0.35;
      return [t.left - m, t.top - m, t.left + t.bw + m, t.top + t.bh + m];
    },
    rect: function (x, y, w, h) { return [x, y, x + w, y + h]; },
    circle: function (cx, cy, radius) { return [cx - radius, cy - radius, cx + radius, cy + radius]; }
  },

  width: function (font, s) {
    var key = font + '\u0000' + s, w = this.measures.get(key);
    if (w === undefined) {
      var ctx = this.ctx;
      ctx.save();
      ctx.font = font;
      w = ctx.measureText(s).width;
      ctx.restore();
      if (this.measures.size > 4000) this.measures.clear();
      this.measures.set(key, w);
    }
    return w;
  },
  // Where a text's lines go: no wider than `wrap` (layout units) when
  // wrap > 0, broken at spaces; a word wider than the line stands alone.
  // Kept per text and style, as most texts stay from frame to frame.
  layouts: new Map(),
  layoutText: function (text, size, halign, valign, wrap, x, y) {
    var key = size + '|' + halign + '|' + valign + '|' + wrap + '|' + text, t = this.layouts.get(key);
    if (!t) {
      t = this.lineUp(text, size, halign, valign, wrap);
      if (this.layouts.size > 2000) this.layouts.clear();
      this.layouts.set(key, t);
    }
    return {font: t.font, lines: t.lines, widths: t.widths, lh: t.lh, bw: t.bw, bh: t.bh, left: x + t.dx, top: y + t.dy};
  },
  lineUp: function (text, size, halign, valign, wrap) {
    var self = this, font = size + 'px ' + this.fonts, lines = [];
    text.split('\n').forEach(function (para) {
      if (!(wrap > 0)) { lines.push(para); return; }
      var line = '';
      para.split(' ').forEach(function (word) {
        var next = line ? line + ' ' + word : word;
        if (line && self.width(font, next) > wrap) { lines.push(line); line = word; } else { line = next; }
      });
      lines.push(line);
    });
    var widths = lines.map(function (l) { return self.width(font, l); });
    var lh = size * 1.25, bw = Math.max.apply(null, widths), bh = lh * lines.length;
    return {font: font, lines: lines, widths: widths, lh: lh, bw: bw, bh: bh,
            dx: halign === 1 ? -bw / 2 : halign === 2 ? -bw : 0, dy: valign === 1 ? -bh / 2 : valign === 2 ? -bh : 0};
  },

  canvasBegin: function (w, h) {
    // Off-screen canvases keep their pixels: drawn at twice the canvas's
    // present scale at most, as sharp as a picture file's pixels.
    var k = Math.min(2, Math.max(1, this.scale));
    var c = document.createElement('canvas');
    c.width = Math.max(1, Math.round(w * k));
    c.height = Math.max(1, Math.round(h * k));
    var ctx = c.getContext('2d');
    ctx.setTransform(k, 0, 0, k, 0, 0);
    this.stack.push(ctx);
  },
  canvasEnd: function (id) {
    var ctx = this.stack.pop();
    if (!ctx) return;
    this.pictures.set(id, {states: [], canvas: ctx.canvas});
    this.decodedBytes += ctx.canvas.width * ctx.canvas.height * 4;
  }
};

// The fonts of the texts, shipped among the app's files.
MKWeb.loadFonts = function () {
  var faces = [['MKLatin', '/app/fonts/latin.ttf'], ['MKArabic', '/app/fonts/arabic.ttf']];
  return Promise.all(faces.map(function (f) {
    var bytes;
    try { bytes = FS.readFile(f[1]); } catch (e) { MKWeb.log('no font ' + f[1]); return null; }
    var face = new FontFace(f[0], bytes);
    return face.load().then(function (loaded) { document.fonts.add(loaded); }, function () {
      MKWeb.log('cannot read the font ' + f[1]);
    });
  })).then(function () {
    // Widths measured with a stand-in font are measured again.
    MKWeb.draw.measures.clear();
    MKWeb.draw.layouts.clear();
    MKWeb.draw.dirty = true;
  });
};

// A frame's calls are recorded and carried out at its end, and then only
// where they differ from the frame on the canvas: not at all when the frame
// is the same and no picture arrived, else the pixels of the calls that
// changed (the calls before the first and after the last difference are
// the same), unless most of the canvas changed. Drawing into an off-screen
// canvas happens at once.
(function (d) {
  var kinds = ['picture', 'text', 'rect', 'circle'];
  var sameArgs = function (x, y) {
    if (x.length !== y.length) return false;
    for (var i = 0; i < x.length; i++) if (x[i] !== y[i]) return false;
    return true;
  };
  var sameOp = function (a, b) { return a.kind === b.kind && sameArgs(a.args, b.args); };
  d.ops = [];
  d.lastOps = null;
  d.lastBackground = null;
  d.arrived = new Set();  // pictures decoded since the last frame drawn
  d.dirty = true;         // everything is drawn again
  d.skipped = 0;
  d.redrawTimes = null;   // set to [] to time every redraw
  d.redrawShare = null;   // set to [] to keep the share of the canvas redrawn
  // Dirty rectangles that are many or cover most of the canvas are one.
  d.maxRects = 12;
  d.fullShare = 0.7;

  kinds.forEach(function (name) {
    d[name] = function () {
      var args = Array.prototype.slice.call(arguments);
      if (name === 'text' && d.texts) d.texts.push(args[0]);
      if (name === 'picture') {
        var p = d.pictures.get(args[0]);
        if (p && p.states[args[1]]) p.states[args[1]].used = d.frame;
      }
      if (d.stack.length) {
        d.paint[name].apply(d, [d.target()].concat(args));
        return;
      }
      d.ops.push({kind: name, args: args, box: d.box[name].apply(d, args)});
    };
  });
  d.begin = function (r, g, b, a) {
    // The texts of the last whole frame, when a test asks for them.
    if (d.texts) { d.frameTexts = d.texts; d.texts = []; }
    d.frame++;
    d.ops = [];
    d.background = [r, g, b, a];
  };

  // The device pixels of a layout box, a pixel around for the smoothing.
  var toPixels = function (box) {
    var s = d.scale, x0 = Math.floor(box[0] * s + d.ox) - 2, y0 = Math.floor(box[1] * s + d.oy) - 2;
    var x1 = Math.ceil(box[2] * s + d.ox) + 2, y1 = Math.ceil(box[3] * s + d.oy) + 2;
    x0 = Math.max(0, x0); y0 = Math.max(0, y0);
    x1 = Math.min(d.canvas.width, x1); y1 = Math.min(d.canvas.height, y1);
    return x1 > x0 && y1 > y0 ? [x0, y0, x1, y1] : null;
  };
  var overlaps = function (a, b, gap) {
    return a[0] <= b[2] + gap && b[0] <= a[2] + gap && a[1] <= b[3] + gap && b[1] <= a[3] + gap;
  };
  var unite = function (a, b) {
    return [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])];
  };
  // Rectangles that touch become one, until none do.
  var merge = function (rects) {
    for (var again = true; again;) {
      again = false;
      for (var i = 0; i < rects.length; i++) {
        for (var j = i + 1; j < rects.length; j++) {
          if (!overlaps(rects[i], rects[j], 8)) continue;
          rects[i] = unite(rects[i], rects[j]);
          rects.splice(j, 1);
          again = true;
          j--;
        }
      }
    }
    return rects;
  };
  // The pixels that differ between the frame shown and this one: null when
  // everything must be drawn again, [] when nothing changed.
  var changed = function (shown, next) {
    var boxes = [], n = shown.length, m = next.length, p = 0, q = 0;
    while (p < n && p < m && sameOp(shown[p], next[p])) p++;
    while (q < n - p && q < m - p && sameOp(shown[n - 1 - q], next[m - 1 - q])) q++;
    if (n - p - q === m - p - q) {
      for (var i = p; i < n - q; i++) {
        if (sameOp(shown[i], next[i])) continue;
        boxes.push(shown[i].box, next[i].box);
      }
    } else {
      for (var a = p; a < n - q; a++) boxes.push(shown[a].box);
      for (var b2 = p; b2 < m - q; b2++) boxes.push(next[b2].box);
    }
    // Pictures whose pixels arrived: where they are drawn.
    if (d.arrived.size) {
      next.forEach(function (op) { if (op.kind === 'picture' && d.arrived.has(op.args[0])) boxes.push(op.box); });
    }
    var rects = [];
    boxes.forEach(function (box) { var r = toPixels(box); if (r) rects.push(r); });
    rects = merge(rects);
    if (rects.length > d.maxRects) rects = [rects.reduce(unite)];
    var area = 0;
    rects.forEach(function (r) { area += (r[2] - r[0]) * (r[3] - r[1]); });
    return area > d.fullShare * d.canvas.width * d.canvas.height ? null : rects;
  };

  // Draws the frame's calls, within `rects` (device pixels) or everywhere.
  var draw = function (rects) {
    var ctx = d.ctx, c = d.canvas;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    if (rects) {
      ctx.beginPath();
      rects.forEach(function (r) { ctx.rect(r[0], r[1], r[2] - r[0], r[3] - r[1]); });
      ctx.clip();
    }
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, c.width, c.height);
    ctx.setTransform(d.scale, 0, 0, d.scale, d.ox, d.oy);
    ctx.beginPath();
    ctx.rect(0, 0, d.layoutW, d.layoutH);
    ctx.clip();
    ctx.fillStyle = d.rgba.apply(d, d.background);
    ctx.fillRect(0, 0, d.layoutW, d.layoutH);
    ctx.imageSmoothingQuality = 'low';
    // Only the calls that reach the rectangles (in layout units).
    var layoutRects = rects && rects.map(function (r) {
      return [(r[0] - d.ox) / d.scale, (r[1] - d.oy) / d.scale, (r[2] - d.ox) / d.scale, (r[3] - d.oy) / d.scale];
    });
    for (var i = 0; i < d.ops.length; i++) {
      var op = d.ops[i];
      if (layoutRects && !layoutRects.some(function (r) { return overlaps(r, op.box, 0); })) continue;
      d.paint[op.kind].apply(d, [ctx].concat(op.args));
    }
    ctx.restore();
  };

  // Whether the page has something new for a frame the C++ side would not
  // hand over (equal to the one shown): a picture decoded, a new size, the
  // texts asked for by a test.
  d.wants = function () { return d.dirty || d.arrived.size > 0 || !!d.texts; };
  window.addEventListener('resize', function () { d.dirty = true; });
  // The end of a frame: what changed reaches the canvas.
  d.end = function () {
    var resized = d.fit();
    var sameBackground = d.lastBackground && sameArgs(d.background, d.lastBackground);
    var rects = d.dirty || resized || !d.lastOps || !sameBackground ? null : changed(d.lastOps, d.ops);
    d.lastOps = d.ops;
    d.lastBackground = d.background;
    if (rects && rects.length === 0) { d.skipped++; d.evict(); return; }
    d.dirty = false;
    d.arrived.clear();
    var start = performance.now();
    draw(rects);
    if (d.redrawTimes) {
      d.redrawTimes.push(performance.now() - start);
      if (d.redrawTimes.length > 2000) d.redrawTimes.splice(0, 1000);
    }
    if (d.redrawShare) {
      var area = 0, all = d.canvas.width * d.canvas.height;
      (rects || [[0, 0, d.canvas.width, d.canvas.height]]).forEach(function (r) { area += (r[2] - r[0]) * (r[3] - r[1]); });
      d.redrawShare.push(area / all);
      if (d.redrawShare.length > 2000) d.redrawShare.splice(0, 1000);
    }
    d.evict();
  };
})(MKWeb.draw);
