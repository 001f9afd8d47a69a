// Sound on WebAudio with the desktop sampler's behaviour: per sound a gain
// node (set at once or faded linearly) and a pitch ratio played as every
// instance's playback rate; per instance a de-click gain (3 ms ramps for
// stop and pause). Samples are sounds/NAME.ogg, decoded by the browser when
// the name gets its id; sounds/index.json names them with their loop region.
MKWeb.sound = {
  rampS: 0.003,         // the de-click ramp
  pitchGlideS: 0.003,   // a pitch change moves over this long
  sounds: [],
  instances: new Map(), // instance id -> playing instance
  index: null,          // name -> {loopStart, loopEnd} in seconds, or null
  log: [],              // every start: {name, rate, ctxTime, press}
  logLimit: 2000,

  context: function () {
    if (!this.ctx) {
      var C = window.AudioContext || window.webkitAudioContext;
      this.ctx = new C({latencyHint: 'interactive'});
      this.master = this.ctx.createGain();
      this.master.connect(this.ctx.destination);
    }
    return this.ctx;
  },
  // Starts the audio context (on a touch or a click).
  unlock: function () {
    var ctx = this.context();
    if (ctx.state !== 'running') ctx.resume();
  },
  state: function (id) {
    var s = this.sounds[id];
    if (!s) {
      s = this.sounds[id] = {name: '', gain: 1, pitch: 1, buffer: null, status: 'none', node: null, waiting: []};
    }
    return s;
  },
  node: function (s) {
    if (!s.node) {
      var ctx = this.context();
      s.node = ctx.createGain();
      s.node.gain.value = s.gain;
      s.node.connect(this.master);
    }
    return s.node;
  },
  // The list of the bank's sounds, fetched once before the first load.
  indexReady: function () {
    if (!this.indexPromise) {
      this.indexPromise = fetch('sounds/index.json').then(function (r) {
        return r.ok ? r.json() : {};
      }).catch(function () { return {}; }).then(function (j) { MKWeb.sound.index = j; return j; });
    }
    return this.indexPromise;
  },
  load: function (id, name) {
    var s = this.state(id), self = this;
    s.name = name;
    s.status = 'loading';
    this.indexReady().then(function (index) {
      var info = index[name];
      if (!info) return null;
      s.info = info;
      return fetch('sounds/' + encodeURIComponent(name) + '.ogg').then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      }).then(function (bytes) { return self.context().decodeAudioData(bytes); });
    }).then(function (buffer) {
      s.buffer = buffer;
      s.status = buffer ? 'ready' : 'missing';
    }, function (e) {
      MKWeb.log('sound ' + name + ': ' + e);
      s.status = 'missing';
    }).then(function () {
      var waiting = s.waiting.splice(0);
      waiting.forEach(function (w) { self.begin(id, w.instance, w.loop); });
    });
  },
  play: function (id, instance, loop) {
    var s = this.state(id);
    if (s.status === 'loading' || s.status === 'none') { s.waiting.push({instance: instance, loop: loop}); return; }
    this.begin(id, instance, loop);
  },
  begin: function (id, instance, loop, offset) {
    var s = this.state(id);
    if (!s.buffer) { Module._mk_web_sound_ended(instance); return; }
    var ctx = this.context(), src = ctx.createBufferSource(), g = ctx.createGain();
    src.buffer = s.buffer;
    src.playbackRate.value = s.pitch;
    if (loop) {
      src.loop = true;
      var info = s.info || {};
      if (info.loopEnd > 0) { src.loopStart = info.loopStart; src.loopEnd = info.loopEnd; }
    }
    src.connect(g);
    g.connect(this.node(s));
    var inst = {id: id, src: src, gain: g, loop: loop, started: ctx.currentTime, offset: offset || 0, rate: s.pitch};
    this.instances.set(instance, inst);
    src.onended = function () {
      if (MKWeb.sound.instances.get(instance) !== inst) return;
      MKWeb.sound.instances.delete(instance);
      Module._mk_web_sound_ended(instance);
    };
    if (offset) {
      // A resumed instance comes back with the de-click ramp.
      g.gain.setValueAtTime(0, inst.started);
      g.gain.linearRampToValueAtTime(1, inst.started + this.rampS);
    }
    src.start(inst.started, inst.offset);
    if (!offset) {
      // The rate is read back from the source node: what the audio graph plays.
      this.log.push({name: s.name, rate: src.playbackRate.value, ctxTime: inst.started, press: this.lastPress, at: performance.now(),
                     outputTime: this.outputTime(inst.started)});
      if (this.log.length > this.logLimit) this.log.splice(0, this.logLimit / 2);
    }
  },
  // When a context time reaches the output, in the page's clock
  // (performance.now), through the context's own output timestamp.
  outputTime: function (ctxTime) {
    var ctx = this.context();
    if (!ctx.getOutputTimestamp) return null;
    var ts = ctx.getOutputTimestamp();
    if (!ts.performanceTime) return null;
    return ts.performanceTime + (ctxTime - ts.contextTime) * 1000;
  },
  // Ends an instance with the de-click ramp.
  fadeOut: function (inst) {
    var now = this.context().currentTime, g = inst.gain.gain;
    g.cancelScheduledValues(now);
    g.setValueAtTime(g.value, now);
    g.linearRampToValueAtTime(0, now + this.rampS);
    inst.src.onended = null;
    try { inst.src.stop(now + this.rampS + 0.001); } catch (e) {}
  },
  stop: function (id) {
    var self = this, s = this.state(id);
    s.waiting = [];
    this.instances.forEach(function (inst, key) {
      if (inst.id !== id) return;
      self.fadeOut(inst);
      self.instances.delete(key);
    });
  },
  stopAll: function () {
    var self = this;
    this.sounds.forEach(function (s) { if (s) s.waiting = []; });
    this.instances.forEach(function (inst) { self.fadeOut(inst); });
    this.instances.clear();
  },
  setGain: function (id, gain, fadeMs) {
    var s = this.state(id);
    s.gain = gain;
    if (!s.node) return;
    var now = this.context().currentTime, p = s.node.gain;
    p.cancelScheduledValues(now);
    p.setValueAtTime(p.value, now);
    if (fadeMs > 0) p.linearRampToValueAtTime(gain, now + fadeMs / 1000); else p.setValueAtTime(gain, now);
  },
  setPitch: function (id, ratio) {
    var s = this.state(id), self = this;
    s.pitch = ratio;
    if (!this.ctx) return;
    var now = this.ctx.currentTime;
    this.instances.forEach(function (inst) {
      if (inst.id !== id || inst.paused) return;
      var p = inst.src.playbackRate;
      p.cancelScheduledValues(now);
      p.setValueAtTime(p.value, now);
      p.linearRampToValueAtTime(ratio, now + self.pitchGlideS);
      inst.offset = self.position(inst, now);
      inst.started = now;
      inst.rate = ratio;
    });
  },
  // Where an instance is in its sample (seconds of the sample).
  position: function (inst, now) {
    var pos = inst.offset + (now - inst.started) * inst.rate, b = inst.src.buffer;
    if (inst.loop) {
      var end = inst.src.loopEnd > 0 ? inst.src.loopEnd : b.duration, start = inst.src.loopEnd > 0 ? inst.src.loopStart : 0;
      if (pos >= end && end > start) pos = start + (pos - start) % (end - start);
    }
    return Math.min(pos, b.duration);
  },
  pause: function (instance, on) {
    var inst = this.instances.get(instance);
    if (!inst) {
      // Not started yet (its sample is on the way): it waits paused.
      this.sounds.forEach(function (s) {
        if (s) s.waiting.forEach(function (w) { if (w.instance === instance) w.paused = on; });
      });
      return;
    }
    if (on && !inst.paused) {
      var now = this.context().currentTime;
      inst.offset = this.position(inst, now);
      inst.paused = true;
      this.fadeOut(inst);
    } else if (!on && inst.paused) {
      this.instances.delete(instance);
      this.begin(inst.id, instance, inst.loop, inst.offset);
    }
  }
};
