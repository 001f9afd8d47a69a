// Sound on WebAudio with the desktop sampler's behaviour, played by the
// sampler of js/sound_worklet.js on the audio thread. Samples are
// sounds/NAME.ogg (sounds/index.json names them with their length and loop
// region), fetched and decoded (js/sound_decode.js) when the name gets its
// id, and kept as 16-bit PCM on the audio thread.
//
// What a phone allows:
// - decoded samples are kept for the sounds the app has in use (the voices'
//   keys and the rhythm, MKWeb.sound.want) and, within `keepBytes`, the
//   ones used most recently; the rest are let go (nothing of them waits for
//   a garbage collection) and decoded again from the browser's cache when
//   they are wanted again;
// - a sound that could not be had (offline, a failed request) is asked for
//   again when the network comes back and when it is played; a key whose
//   sound cannot be had says so once;
// - a start that waits for its sample belongs to the fingers (or keys) held
//   when it came: a one-shot whose fingers all lifted before the sample
//   arrived is dropped, not played seconds late;
// - a looping instance whose sound faded out to silence ends after the fade.
MKWeb.sound = {
  keepBytes: 4e6,       // decoded samples of sounds not in use kept at most
  sounds: [],
  instances: new Map(), // instance id -> {id, loop} while it plays
  index: null,          // name -> {frames, loopStart, loopEnd} (seconds)
  wanted: new Set(),    // ids of the sounds the app has in use
  decodedBytes: 0,
  loading: 0,           // loads under way
  log: [],              // every start: {name, rate, ctxTime, press, at, outputTime}
  logLimit: 2000,
  starting: new Map(),  // instance id -> {name, press} until the sampler starts it
  queue: [],            // commands before the sampler runs
  // Decoded samples go to the sampler in staging buffers that come back to
  // be filled again (js/sound_worklet.js), two sounds decoding at once.
  staging: [],
  stagingMade: 0,
  stagingCount: 2,
  decodeQueue: [],

  // The output's master stage (master.wasm: the master gain and the
  // true-peak limiter of every output), fetched with the page so that it is
  // there before the first sound.
  masterStage: function () {
    if (!this.masterBytes) {
      this.masterBytes = fetch('master.wasm').then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      });
    }
    return this.masterBytes;
  },
  context: function () {
    if (!this.ctx) {
      var C = window.AudioContext || window.webkitAudioContext, self = this;
      this.ctx = new C({latencyHint: 'interactive'});
      this.master = this.ctx.createGain();
      this.master.connect(this.ctx.destination);
      // The master stage goes to the sampler before any other command.
      var started = function (node) {
        self.masterStage().then(function (bytes) {
          node.port.postMessage({t: 'master', wasm: bytes}, [bytes]);
        }, function (e) {
          MKWeb.log('the output\'s master stage is missing (' + e + '): the sum of the voices goes out as it is');
        }).then(function () {
          self.node = node;
          self.queue.splice(0).forEach(function (c) { self.node.port.postMessage(c[0], c[1]); });
        });
      };
      if (!this.ctx.audioWorklet) {
        started(this.pageSampler());
        return this.ctx;
      }
      var source = '(' + MKWeb.soundWorklet.toString() + ')(globalThis);';
      var url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
      this.ctx.audioWorklet.addModule(url).then(function () {
        URL.revokeObjectURL(url);
        var node = new AudioWorkletNode(self.ctx, 'mk-sampler', {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1]});
        node.port.onmessage = function (e) { self.report(e.data); };
        node.connect(self.master);
        started(node);
      }, function (e) {
        MKWeb.log('the sampler could not start on the audio thread (' + e + '): it runs on the page\'s');
        started(self.pageSampler());
      });
    }
    return this.ctx;
  },
  // The sampler on the page's own thread, for a page without AudioWorklet
  // (one not served securely): the same code, driven by a ScriptProcessorNode
  // in blocks of 512 frames (about 10 ms more latency), with a port of its
  // own in place of the worklet's.
  pageSampler: function () {
    var self = this, ctx = this.ctx, Sampler = null, clock = {time: 0};
    var scope = {
      sampleRate: ctx.sampleRate,
      get currentTime() { return clock.time; },
      AudioWorkletProcessor: function () {
        this.port = {onmessage: null, postMessage: function (m) { Promise.resolve().then(function () { self.report(m); }); }};
      },
      registerProcessor: function (name, kind) { Sampler = kind; }
    };
    MKWeb.soundWorklet(scope);
    var sampler = new Sampler(), node = ctx.createScriptProcessor(512, 0, 1), block = 128;
    node.onaudioprocess = function (e) {
      var out = e.outputBuffer.getChannelData(0);
      for (var at = 0; at < out.length; at += block) {
        clock.time = e.playbackTime + at / ctx.sampleRate;
        sampler.process([], [[out.subarray(at, at + block)]]);
      }
    };
    node.connect(this.master);
    this.pageNode = node;  // kept from the garbage collector
    return {port: {postMessage: function (m) { sampler.port.onmessage({data: m}); }}};
  },
  // A command for the sampler (queued until it runs).
  send: function (command, transfer) {
    this.context();
    if (this.node) this.node.port.postMessage(command, transfer || []);
    else this.queue.push([command, transfer || []]);
  },
  // What the sampler reports: a start (its time on the audio clock) or an
  // end.
  report: function (m) {
    if (m.t === 'started') {
      var start = this.starting.get(m.inst) || {name: ''};
      this.starting.delete(m.inst);
      this.log.push({name: start.name, rate: m.rate, ctxTime: m.time, press: start.press, at: performance.now(),
                     outputTime: this.outputTime(m.time)});
      if (this.log.length > this.logLimit) this.log.splice(0, this.logLimit / 2);
    } else if (m.t === 'ended') {
      this.starting.delete(m.inst);
      if (this.instances.delete(m.inst)) Module._mk_web_sound_ended(m.inst);
    } else if (m.t === 'staging') {
      this.staging.push(m.data);
      this.nextDecode();
    } else if (m.t === 'log') {
      MKWeb.log(m.text);
    } else if (m.t === 'inspected' && this.inspecting) {
      this.inspecting(m);
    }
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
      s = this.sounds[id] = {id: id, name: '', gain: 1, pitch: 1, status: 'none', bytes: 0, waiting: [], used: 0,
                             silentAt: -1};
    }
    return s;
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
    var ctx = this.context();
    this.indexReady().then(function (index) {
      var info = index[s.name];
      if (!info) return null;
      return fetch('sounds/' + encodeURIComponent(s.name) + '.ogg').then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      }).then(function (bytes) {
        return self.decode(new Uint8Array(bytes), info.frames);
      }).then(function (pcm) {
        // The staging buffer moves to the audio thread (transferred, not
        // copied), which copies the samples into its arena and sends it back.
        self.send({t: 'sample', id: id, data: pcm.data, frames: pcm.frames, rate: pcm.rate,
                   loopStart: Math.round(info.loopStart * pcm.rate), loopEnd: Math.round(info.loopEnd * pcm.rate)},
                  [pcm.data.buffer]);
        return pcm.frames * 2;
      });
    }).then(function (bytes) {
      s.status = bytes === null ? 'absent' : 'ready';
      s.bytes = bytes || 0;
      self.decodedBytes += s.bytes;
      if (bytes === null) MKWeb.log('sound ' + s.name + ': not in the sound bank');
    }, function (e) {
      MKWeb.log('sound ' + s.name + ': ' + e);
      s.status = 'failed';
    }).then(function () {
      self.loading--;
      if (MKWeb.offline) MKWeb.offline.busy(self.loading);
      var waiting = s.waiting.splice(0);
      waiting.forEach(function (w) { self.begin(id, w.instance, w.loop, w.paused, w.press); });
      if (s.status === 'failed' && waiting.length) self.missing(s);
      if (s.status === 'ready') s.told = false;
      self.trim();
    });
  },
  // Decodes a sound into a staging buffer (waiting for one to be free).
  decode: function (bytes, frames) {
    var self = this;
    return new Promise(function (resolve, reject) {
      self.decodeQueue.push({bytes: bytes, frames: frames, resolve: resolve, reject: reject});
      self.nextDecode();
    });
  },
  nextDecode: function () {
    var self = this;
    while (this.decodeQueue.length && (this.staging.length || this.stagingMade < this.stagingCount)) {
      var job = this.decodeQueue.shift(), into = this.staging.pop();
      if (!into) { this.stagingMade++; into = new Int16Array(1 << 20); }
      (function (job, into) {
        MKWeb.decode.vorbis(job.bytes, job.frames, self.context(), into).then(function (pcm) {
          // A longer sound got a buffer of its own: it replaces this one.
          job.resolve(pcm);
        }, function (e) {
          self.staging.push(into);
          job.reject(e);
          self.nextDecode();
        });
      })(job, into);
    }
  },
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
  // Lets go of the samples not in use beyond keepBytes, least recently used
  // first (never of a sound playing or waiting to).
  trim: function () {
    var self = this, idle = [], kept = 0, busy = new Set();
    this.instances.forEach(function (inst) { busy.add(inst.id); });
    this.sounds.forEach(function (s) {
      if (!s || s.status !== 'ready' || self.wanted.has(s.id) || busy.has(s.id) || s.waiting.length) return;
      idle.push(s);
      kept += s.bytes;
    });
    idle.sort(function (a, b) { return a.used - b.used; });
    for (var i = 0; i < idle.length && kept > this.keepBytes; i++) {
      var s = idle[i];
      kept -= s.bytes;
      this.decodedBytes -= s.bytes;
      s.bytes = 0;
      s.status = 'evicted';
      this.send({t: 'free', id: s.id});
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
    if (s.status === 'ready' || s.status === 'absent') { this.begin(id, instance, loop, false, this.lastPress); return; }
    s.waiting.push({instance: instance, loop: loop, holders: MKWeb.input.holders(), press: this.lastPress});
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
  begin: function (id, instance, loop, paused, press) {
    var s = this.state(id);
    // No sample, or a loop of a sound that has faded out: nothing sounds.
    var faded = s.silentAt >= 0 && performance.now() >= s.silentAt;
    if (s.status !== 'ready' || (loop && faded)) { Module._mk_web_sound_ended(instance); return; }
    this.instances.set(instance, {id: id, loop: loop});
    this.starting.set(instance, {name: s.name, press: press});
    this.send({t: 'play', id: id, inst: instance, loop: loop, rate: s.pitch});
    // Paused while it waited for its sample: it starts paused.
    if (paused) this.send({t: 'pause', inst: instance, on: true});
  },
  // When a time of the audio clock reaches the output, in the page's clock
  // (performance.now), through the context's own output timestamp.
  outputTime: function (ctxTime) {
    var ctx = this.context();
    if (!ctx.getOutputTimestamp) return null;
    var ts = ctx.getOutputTimestamp();
    if (!ts.performanceTime) return null;
    return ts.performanceTime + (ctxTime - ts.contextTime) * 1000;
  },
  stop: function (id) {
    var self = this, s = this.state(id);
    s.waiting = [];
    this.instances.forEach(function (inst, key) { if (inst.id === id) self.instances.delete(key); });
    this.send({t: 'stop', id: id});
  },
  stopAll: function () {
    this.sounds.forEach(function (s) { if (s) s.waiting = []; });
    this.instances.clear();
    this.send({t: 'stopAll'});
  },
  setGain: function (id, gain, fadeMs) {
    var s = this.state(id);
    s.gain = gain;
    // Faded out to silence: its loops end once the fade is over (the
    // sampler ends those playing; those still waiting are dropped then).
    s.silentAt = gain === 0 && fadeMs > 0 ? performance.now() + fadeMs : -1;
    if (s.silentAt >= 0) {
      var self = this, at = s.silentAt;
      setTimeout(function () { if (s.silentAt === at) self.dropWaitingLoops(s); }, fadeMs + 20);
    }
    this.send({t: 'gain', id: id, gain: gain, fadeMs: fadeMs});
  },
  dropWaitingLoops: function (s) {
    s.waiting = s.waiting.filter(function (w) {
      if (!w.loop) return true;
      Module._mk_web_sound_ended(w.instance);
      return false;
    });
  },
  setPitch: function (id, ratio) {
    this.state(id).pitch = ratio;
    this.send({t: 'pitch', id: id, rate: ratio});
  },
  pause: function (instance, on) {
    if (this.instances.has(instance)) { this.send({t: 'pause', inst: instance, on: on}); return; }
    // Not started yet (its sample is on the way): it waits paused.
    this.sounds.forEach(function (s) {
      if (s) s.waiting.forEach(function (w) { if (w.instance === instance) w.paused = on; });
    });
  },
  // The sampler's voices and a sound's gain now (for the page's tests).
  inspect: function (id) {
    var self = this;
    return new Promise(function (resolve) {
      self.inspecting = function (m) { self.inspecting = null; resolve(m); };
      self.send({t: 'inspect', id: id});
    });
  }
};

// The network is back: what failed is asked for again.
window.addEventListener('online', function () { MKWeb.sound.retry(); });
