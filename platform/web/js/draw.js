// Drawing on the page's canvas: the 1280 x 720 layout scaled to fit the
// canvas's real pixels, centred, the rest black. Pictures are decoded by the
// browser from the files the C++ side names; a picture whose pixels are not
// there yet is skipped for that frame.
MKWeb.draw = {
  layoutW: 1280,
  layoutH: 720,
  images: new Map(),   // picture id -> [ImageBitmap or canvas, per state]
  stack: [],           // contexts drawn into (an off-screen canvas on top)
  scale: 1, ox: 0, oy: 0,
  measures: new Map(),
  texts: null,         // set to [] to keep every frame's texts (frameTexts)
  fonts: 'MKLatin, MKArabic, sans-serif',

  setup: function (canvas) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d', {alpha: false});
  },
  // Fits the canvas's pixels to its size on the page.
  fit: function () {
    var c = this.canvas, dpr = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(c.clientWidth * dpr)), h = Math.max(1, Math.round(c.clientHeight * dpr));
    if (c.width !== w || c.height !== h) { c.width = w; c.height = h; }
    this.scale = Math.min(w / this.layoutW, h / this.layoutH);
    this.ox = (w - this.layoutW * this.scale) / 2;
    this.oy = (h - this.layoutH * this.scale) / 2;
  },
  // A point of the page (client coordinates) in layout units.
  toLayout: function (clientX, clientY) {
    var r = this.canvas.getBoundingClientRect(), dpr = this.canvas.width / Math.max(1, r.width);
    return [((clientX - r.left) * dpr - this.ox) / this.scale, ((clientY - r.top) * dpr - this.oy) / this.scale];
  },
  rgba: function (r, g, b, a) { return 'rgba(' + r + ',' + g + ',' + b + ',' + (a / 255) + ')'; },
  target: function () { return this.stack.length ? this.stack[this.stack.length - 1] : this.ctx; },

  image: function (id, state, path) {
    var list = this.images.get(id) || [];
    this.images.set(id, list);
    var bytes;
    try { bytes = FS.readFile(path); } catch (e) { return; }
    var type = /\.webp$/.test(path) ? 'image/webp' : /\.jpe?g$/i.test(path) ? 'image/jpeg' : 'image/png';
    createImageBitmap(new Blob([bytes], {type: type})).then(function (bmp) {
      if (MKWeb.draw.images.get(id) === list) { list[state] = bmp; MKWeb.draw.dirty = true; }
    }, function () { MKWeb.log('cannot decode ' + path); });
  },
  release: function (id) {
    var list = this.images.get(id);
    if (list) list.forEach(function (b) {
      if (b && b.mkFitted && b.mkFitted.close) b.mkFitted.close();
      if (b && b.close) b.close();
    });
    this.images.delete(id);
  },
  // Whether a picture's pixels are there (for the loader and the tests).
  ready: function (id, state) {
    var list = this.images.get(id);
    return !!(list && list[state || 0]);
  },

  begin: function (r, g, b, a) {
    this.fit();
    var ctx = this.ctx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, this.canvas.width, this.canvas.height);
    ctx.setTransform(this.scale, 0, 0, this.scale, this.ox, this.oy);
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, 0, this.layoutW, this.layoutH);
    ctx.clip();
    ctx.fillStyle = this.rgba(r, g, b, a);
    ctx.fillRect(0, 0, this.layoutW, this.layoutH);
    // Fitted copies need no filter; other sizes are scaled bilinearly.
    ctx.imageSmoothingQuality = 'low';
  },
  end: function () {
    this.ctx.restore();
  },
  picture: function (id, state, x, y, w, h, opacity, flipX, flipY, angle) {
    var list = this.images.get(id), img = list && list[state];
    if (!img) return;
    var ctx = this.target();
    ctx.save();
    ctx.globalAlpha = opacity;
    if (!angle && !flipX && !flipY) {
      ctx.drawImage(this.fitted(img, w, h, ctx) || img, x, y, w, h);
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
  // A picture drawn at its own size goes through a copy scaled once, with
  // the browser's best filter, to its pixels on screen: the frame then copies
  // it pixel for pixel instead of filtering the file's pixels every time.
  fitted: function (img, w, h, ctx) {
    if (ctx !== this.ctx || !img.width || Math.abs(img.width / 2 - w) > 0.5 || Math.abs(img.height / 2 - h) > 0.5) return null;
    var pw = Math.max(1, Math.round(w * this.scale)), ph = Math.max(1, Math.round(h * this.scale));
    var f = img.mkFitted;
    if (f && f.width === pw && f.height === ph) return f;
    if (img.mkFitting !== pw + 'x' + ph && typeof createImageBitmap !== 'undefined') {
      img.mkFitting = pw + 'x' + ph;
      createImageBitmap(img, {resizeWidth: pw, resizeHeight: ph, resizeQuality: 'high'}).then(function (bmp) {
        if (img.mkFitting !== bmp.width + 'x' + bmp.height) return;
        if (img.mkFitted && img.mkFitted.close) img.mkFitted.close();
        img.mkFitted = bmp;
        MKWeb.draw.dirty = true;
      }, function () {});
    }
    return null;
  },
  width: function (ctx, s) {
    var key = ctx.font + '\u0000' + s, w = this.measures.get(key);
    if (w === undefined) {
      w = ctx.measureText(s).width;
      if (this.measures.size > 4000) this.measures.clear();
      this.measures.set(key, w);
    }
    return w;
  },
  // Lines of a text no wider than `wrap` (layout units) when wrap > 0,
  // broken at spaces; a word wider than the line stands on its own line.
  lines: function (ctx, text, wrap) {
    var out = [];
    text.split('\n').forEach(function (para) {
      if (!(wrap > 0)) { out.push(para); return; }
      var words = para.split(' '), line = '';
      words.forEach(function (word) {
        var next = line ? line + ' ' + word : word;
        if (line && MKWeb.draw.width(ctx, next) > wrap) { out.push(line); line = word; } else { line = next; }
      });
      out.push(line);
    });
    return out;
  },
  text: function (text, x, y, size, r, g, b, a, halign, valign, wrap) {
    var ctx = this.target();
    ctx.save();
    ctx.font = size + 'px ' + this.fonts;
    ctx.direction = 'ltr';
    ctx.textBaseline = 'top';
    ctx.fillStyle = this.rgba(r, g, b, a);
    var lines = this.lines(ctx, text, wrap), lh = size * 1.25;
    var widths = lines.map(function (l) { return MKWeb.draw.width(ctx, l); });
    var bw = Math.max.apply(null, widths), bh = lh * lines.length;
    var left = halign === 1 ? x - bw / 2 : halign === 2 ? x - bw : x;
    var top = valign === 1 ? y - bh / 2 : valign === 2 ? y - bh : y;
    for (var i = 0; i < lines.length; i++) {
      var lx = halign === 1 ? left + (bw - widths[i]) / 2 : halign === 2 ? left + bw - widths[i] : left;
      // The app's texts are shaped and in display order already: a
      // left-to-right override keeps the browser from reordering them.
      ctx.fillText('\u202D' + lines[i] + '\u202C', lx, top + i * lh + size * 0.1);
    }
    ctx.restore();
  },
  rect: function (x, y, w, h, r, g, b, a) {
    var ctx = this.target();
    ctx.fillStyle = this.rgba(r, g, b, a);
    ctx.fillRect(x, y, w, h);
  },
  circle: function (cx, cy, radius, r, g, b, a) {
    var ctx = this.target();
    ctx.fillStyle = this.rgba(r, g, b, a);
    ctx.beginPath();
    ctx.arc(cx, cy, radius, 0, 2 * Math.PI);
    ctx.fill();
  },
  canvasBegin: function (w, h) {
    var c = document.createElement('canvas');
    c.width = w * 2;
    c.height = h * 2;
    var ctx = c.getContext('2d');
    ctx.setTransform(2, 0, 0, 2, 0, 0);
    this.stack.push(ctx);
  },
  canvasEnd: function (id) {
    var ctx = this.stack.pop();
    if (ctx) this.images.set(id, [ctx.canvas]);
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
  }));
};

// Present only on change: the C++ side's calls of a frame are recorded and
// carried out at its end, unless they are those of the frame before and no
// picture arrived since (the canvas keeps showing it). Drawing into an
// off-screen canvas happens at once.
(function (d) {
  var exec = {picture: d.picture, text: d.text, rect: d.rect, circle: d.circle};
  var begin = d.begin, end = d.end;
  var same = function (a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) {
      var x = a[i], y = b[i];
      if (Array.isArray(x)) {
        if (!Array.isArray(y) || x.length !== y.length) return false;
        for (var j = 0; j < x.length; j++) if (x[j] !== y[j]) return false;
      } else if (x !== y) return false;
    }
    return true;
  };
  d.ops = [];
  d.lastOps = null;
  d.dirty = true;
  d.skipped = 0;
  d.redrawTimes = null;  // set to [] to time every redraw
  Object.keys(exec).forEach(function (name) {
    d[name] = function () {
      var args = Array.prototype.slice.call(arguments);
      if (name === 'text' && d.texts) d.texts.push(args[0]);
      if (d.stack.length) return exec[name].apply(d, args);
      d.ops.push(name, args);
    };
  });
  d.begin = function (r, g, b, a) {
    // The texts of the last whole frame, when a test asks for them.
    if (d.texts) { d.frameTexts = d.texts; d.texts = []; }
    d.ops = [];
    d.background = [r, g, b, a];
  };
  d.end = function () {
    var c = d.canvas, size = c.clientWidth + 'x' + c.clientHeight + 'x' + (window.devicePixelRatio || 1);
    var frame = [d.background, size].concat(d.ops);
    if (!d.dirty && same(frame, d.lastOps)) { d.skipped++; return; }
    d.dirty = false;
    d.lastOps = frame;
    var start = performance.now();
    begin.apply(d, d.background);
    for (var i = 0; i < d.ops.length; i += 2) exec[d.ops[i]].apply(d, d.ops[i + 1]);
    end.call(d);
    if (d.redrawTimes) {
      d.redrawTimes.push(performance.now() - start);
      if (d.redrawTimes.length > 2000) d.redrawTimes.splice(0, 1000);
    }
  };
})(MKWeb.draw);
