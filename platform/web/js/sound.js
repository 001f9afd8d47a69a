// Sound on WebAudio with the desktop sampler's behaviour: per sound a gain
// node (set at once or faded linearly) and a pitch ratio played as every
// instance's playback rate; per instance a de-click gain (3 ms ramps for
// stop and pause). Samples are sounds/NAME.ogg, decoded by the browser when
// the name gets its id; sounds/index.json names them with their loop region.
//
// What a phone allows:
// - decoded samples are kept for the sounds the app has in use (the voices'
//   keys and the rhythm, MKWeb.sound.want) and, within `keepBytes`, the
//   ones used most recently; the rest are let go and decoded again from the
//   browser's cache when they are wanted again;
// - a sound that could not be had (offline, a failed request) is asked for
//   again when the network comes back and when it is played; a key whose
//   sound cannot be had says so once;
// - a start that waits for its sample belongs to the fingers (or keys) held
//   when it came: a one-shot whose fingers all lifted before the sample
//   arrived is dropped, not played seconds late;
// - a looping instance whose sound faded out to silence ends after the fade.
MKWeb.sound = {
  rampS: 0.003,         // the de-click ramp
  pitchGlideS: 0.003,   // a pitch change moves over this long
  keepBytes: 16e6,      // decoded samples of sounds not in use kept at most
  sounds: [],
  instances: new Map(), // instance id -> playing instance
  index: null,          // name -> {loopStart, loopEnd} in seconds
  wanted: new Set(),    // ids of the sounds the app has in use
  decodedBytes: 0,
  loading: 0,           // loads under way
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
      // status: none, loading, ready, evicted (let go, loaded again when
      // used), failed (asked for again), absent (not in the bank: silent).
      s = this.sounds[id] = {id: id, name: '', gain: 1, pitch: 1, buffer: null, status: 'none', node: null,
                             waiting: [], used: 0, fades: 0, silent: false};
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
  // The list of the bank's sounds; asked for again after a failure.
  indexReady: function () {
    var self = this;
    if (!this.indexPromise) {
      this.indexPromise = fetch('sounds/index.json').then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.json();
      }).then(function (j) { self.index = j; return j; }, function (e) {
        self.indexPromise = null;
        throw e;
      });
    }
    return this.indexPromise;
  },
  load: function (id, name) {
    var s = this.state(id), self = this;
    if (name !== undefined) s.name = name;
    if (s.status === 'loading' || s.status === 'ready' || s.status === 'absent') return;
    s.status = 'loading';
    this.loading++;
    if (MKWeb.offline) MKWeb.offline.busy(this.loading);
    this.indexReady().then(function (index) {
      var info = index[s.name];
      if (!info) return null;
      s.info = info;
      return fetch('sounds/' + encodeURIComponent(s.name) + '.ogg').then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      }).then(function (bytes) { return self.context().decodeAudioData(bytes); });
    }).then(function (buffer) {
      s.buffer = buffer;
      s.status = buffer ? 'ready' : 'absent';
      if (buffer) self.decodedBytes += self.bytes(buffer);
      if (!buffer) MKWeb.log('sound ' + s.name + ': not in the sound bank');
    }, function (e) {
      MKWeb.log('sound ' + s.name + ': ' + e);
      s.status = 'failed';
    }).then(function () {
      self.loading--;
      if (MKWeb.offline) MKWeb.offline.busy(self.loading);
      var waiting = s.waiting.splice(0);
      waiting.forEach(function (w) { self.begin(id, w.instance, w.loop, 0, w.paused); });
      if (s.status === 'failed' && waiting.length) self.missing(s);
      if (s.status === 'ready') s.told = false;
      self.trim();
    });
  },
  bytes: function (buffer) { return buffer.length * buffer.numberOfChannels * 4; },
  // A key whose sound cannot be had says so, once until it can be had.
  missing: function (s) {
    if (s.told) return;
    s.told = true;
    MKWeb.notice.say('soundMissing');
  },
  // The sounds the app has in use now: they are loaded (again) and kept.
  want: function (ids) {
    var self = this;
    this.wanted = new Set(ids);
    this.wanted.forEach(function (id) {
      var s = self.sounds[id];
      if (s && s.name && (s.status === 'evicted' || (s.status === 'failed' && navigator.onLine !== false))) self.load(id);
    });
    this.trim();
  },
  // Lets go of the decoded samples not in use beyond keepBytes, least
  // recently used first (never of a sound playing or waiting to).
  trim: function () {
    var self = this, idle = [], kept = 0, busy = new Set();
    this.instances.forEach(function (inst) { busy.add(inst.id); });
    this.sounds.forEach(function (s) {
      if (!s || !s.buffer || self.wanted.has(s.id) || busy.has(s.id) || s.waiting.length) return;
      idle.push(s);
      kept += self.bytes(s.buffer);
    });
    idle.sort(function (a, b) { return a.used - b.used; });
    for (var i = 0; i < idle.length && kept > this.keepBytes; i++) {
      var s = idle[i], n = this.bytes(s.buffer);
      kept -= n;
      this.decodedBytes -= n;
      s.buffer = null;
      s.status = 'evicted';
    }
  },
  // The network is back: every sound that failed is asked for again.
  retry: function () {
    var self = this;
    this.sounds.forEach(function (s) { if (s && s.status === 'failed') self.load(s.id); });
  },
  play: function (id, instance, loop) {
    var s = this.state(id);
    s.used = performance.now();
    if (s.status === 'ready' || s.status === 'absent') { this.begin(id, instance, loop); return; }
    s.waiting.push({instance: instance, loop: loop, holders: MKWeb.input.holders()});
    // A sound let go or that failed is asked for again when it is used.
    if (s.status !== 'loading' && s.name) this.load(id);
  },
  // A finger, the mouse or a key (a token of MKWeb.input) was let go: a
  // one-shot start that waited for its sample and no longer has a holder
  // is dropped.
  released: function (token) {
    this.sounds.forEach(function (s) {
      if (!s || !s.waiting.length) return;
      s.waiting = s.waiting.filter(function (w) {
        if (w.loop || !w.holders || !w.holders.has(token)) return true;
        w.holders.delete(token);
        if (w.holders.size) return true;
        Module._mk_web_sound_ended(w.instance);
        return false;
      });
    });
  },
  begin: function (id, instance, loop, offset, paused) {
    var s = this.state(id);
    // No sample, or a loop of a sound that has faded out: nothing sounds.
    if (!s.buffer || (loop && s.silent)) { Module._mk_web_sound_ended(instance); return; }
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
    // Paused while it waited for its sample: it starts paused.
    if (paused) this.pause(instance, true);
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
    var s = this.state(id), self = this;
    s.gain = gain;
    s.silent = false;
    var fade = ++s.fades;
    // Faded out to silence: its loops end once the fade is over.
    if (gain === 0 && fadeMs > 0) {
      setTimeout(function () { if (s.fades === fade) self.silence(s); }, fadeMs + 20);
    }
    if (!s.node) return;
    var now = this.context().currentTime, p = s.node.gain;
    p.cancelScheduledValues(now);
    p.setValueAtTime(p.value, now);
    if (fadeMs > 0) p.linearRampToValueAtTime(gain, now + fadeMs / 1000); else p.setValueAtTime(gain, now);
  },
  // Ends the looping instances of a sound whose gain faded to 0.
  silence: function (s) {
    var self = this;
    s.silent = true;
    this.instances.forEach(function (inst, key) {
      if (inst.id !== s.id || !inst.loop) return;
      self.fadeOut(inst);
      self.instances.delete(key);
      Module._mk_web_sound_ended(key);
    });
    s.waiting = s.waiting.filter(function (w) {
      if (!w.loop) return true;
      Module._mk_web_sound_ended(w.instance);
      return false;
    });
    this.trim();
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

// The network is back: what failed is asked for again.
window.addEventListener('online', function () { MKWeb.sound.retry(); });
