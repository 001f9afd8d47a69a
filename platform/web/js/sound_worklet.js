// The sampler on the audio thread (an AudioWorklet), with the desktop
// sampler's behaviour: each sound's samples as 16-bit PCM, a gain per sound
// (set at once or faded linearly, sample by sample), a pitch ratio played
// as the playback rate with 4-point cubic Hermite interpolation (a change
// glides over 3 ms, so it never clicks), loops over the sample's loop
// region, stop and pause with a 3 ms de-click ramp; a loop whose sound has
// faded out to silence ends. At most 64 voices; one more ends the quietest
// (the oldest among equals) over the ramp.
//
// Samples live in an arena of a few large blocks that this thread owns:
// a sound's samples arrive in a staging buffer, are copied into a free
// region and the buffer goes back to be filled again; a sound let go frees
// its region for the next. So the samples' memory is reused, never left for
// a garbage collection to find (one that may come late or not at all).
//
// Commands come from js/sound.js through the node's port, each applied
// before the next block of 128 frames; the thread reports a voice's start
// (its time on the audio clock) and its end. The sum of the voices goes
// through the master stage of every output (audio/limiter.h: the master gain
// and the true-peak limiter), master.wasm, which js/sound.js sends first.
// This function is the worklet's
// whole source: js/sound.js hands its text to audioWorklet.addModule, to run
// with the worklet's global scope; where a page has no AudioWorklet (one not
// served securely), js/sound.js runs it on the page's thread with a scope of
// its own.
MKWeb.soundWorklet = function (scope) {
  var RAMP_S = 0.003, GLIDE_S = 0.003, MAX_VOICES = 64, BLOCK = 128;
  // Frames of an arena block (16 MB); a longer sound gets a block its size.
  var ARENA_FRAMES = 1 << 23;

  // The arena: blocks of 16-bit samples, each with its free regions
  // [start, length] in order.
  function Arena() { this.blocks = []; }
  Arena.prototype.take = function (n) {
    for (var b = 0; b < this.blocks.length; b++) {
      var block = this.blocks[b];
      for (var i = 0; i < block.free.length; i++) {
        var f = block.free[i];
        if (f[1] < n) continue;
        var start = f[0];
        if (f[1] === n) block.free.splice(i, 1); else { f[0] += n; f[1] -= n; }
        return {block: block, start: start, length: n};
      }
    }
    var size = Math.max(ARENA_FRAMES, n), fresh = {data: new Int16Array(size), free: n < size ? [[n, size - n]] : []};
    this.blocks.push(fresh);
    return {block: fresh, start: 0, length: n};
  };
  Arena.prototype.give = function (r) {
    var free = r.block.free, i = 0;
    while (i < free.length && free[i][0] < r.start) i++;
    free.splice(i, 0, [r.start, r.length]);
    // Neighbours become one region.
    if (i + 1 < free.length && free[i][0] + free[i][1] === free[i + 1][0]) { free[i][1] += free[i + 1][1]; free.splice(i + 1, 1); }
    if (i > 0 && free[i - 1][0] + free[i - 1][1] === free[i][0]) { free[i - 1][1] += free[i][1]; free.splice(i, 1); }
    // A block left empty goes, but the last one.
    if (free.length === 1 && free[0][1] === r.block.data.length && this.blocks.length > 1) {
      this.blocks.splice(this.blocks.indexOf(r.block), 1);
    }
  };

  // The sample at index k of `d`; a loop's indexes past its end wrap into it.
  function at(d, k, wrap, from, to) {
    if (wrap && k >= to) k -= to - from;
    return k < 0 || k >= d.length ? 0 : d[k];
  }
  // A 4-point cubic Hermite sample between d[i] and d[i + 1], f of the way.
  function hermite(d, i, f, wrap, from, to) {
    var xm = at(d, i - 1, wrap, from, to), x0 = at(d, i, wrap, from, to);
    var x1 = at(d, i + 1, wrap, from, to), x2 = at(d, i + 2, wrap, from, to);
    var c1 = 0.5 * (x1 - xm), c2 = xm - 2.5 * x0 + 2 * x1 - 0.5 * x2, c3 = 0.5 * (x2 - xm) + 1.5 * (x0 - x1);
    return (((c3 * f + c2) * f + c1) * f + x0) / 32768;
  }

  class Sampler extends scope.AudioWorkletProcessor {
    constructor() {
      super();
      this.samples = new Map();  // sound id -> {data, region, rate, loopStart, loopEnd} (frames)
      this.arena = new Arena();
      this.sounds = new Map();   // sound id -> gain state
      this.voices = [];
      this.gains = new Float32Array(BLOCK);
      var self = this;
      this.port.onmessage = function (e) { self.command(e.data); };
    }
    sound(id) {
      var s = this.sounds.get(id);
      if (!s) { s = {gain: 1, target: 1, step: 0, left: 0, faded: false}; this.sounds.set(id, s); }
      return s;
    }
    // Lets a sound's samples go: its voices end at once, its region is free.
    forget(id) {
      var smp = this.samples.get(id);
      if (!smp) return;
      var self = this;
      this.samples.delete(id);
      this.voices = this.voices.filter(function (x) {
        if (x.id !== id) return true;
        self.port.postMessage({t: 'ended', inst: x.inst});
        return false;
      });
      this.arena.give(smp.region);
    }
    voice(inst) {
      for (var i = 0; i < this.voices.length; i++) if (this.voices[i].inst === inst) return this.voices[i];
      return null;
    }
    // Ends a voice over the de-click ramp; `report` tells js/sound.js.
    release(v, report) {
      if (v.ending) return;
      v.ending = true;
      v.report = report;
      v.envTarget = 0;
      v.envStep = -1 / (RAMP_S * scope.sampleRate);
    }
    command(m) {
      var self = this, s, v;
      switch (m.t) {
        case 'sample': {
          this.forget(m.id);
          var r = this.arena.take(m.frames);
          r.block.data.set(m.data.subarray(0, m.frames), r.start);
          this.samples.set(m.id, {data: r.block.data.subarray(r.start, r.start + m.frames), region: r, rate: m.rate,
                                  loopStart: m.loopStart, loopEnd: m.loopEnd});
          // The staging buffer goes back to be filled again.
          this.port.postMessage({t: 'staging', data: m.data}, [m.data.buffer]);
          break;
        }
        case 'free':
          this.forget(m.id);
          break;
        case 'play': {
          var smp = this.samples.get(m.id);
          if (!smp) { this.port.postMessage({t: 'ended', inst: m.inst}); break; }
          if (this.voices.length >= MAX_VOICES) this.steal();
          var ratio = m.rate * smp.rate / scope.sampleRate;
          v = {inst: m.inst, id: m.id, smp: smp, pos: 0, step: ratio, target: ratio, glide: 0, loop: m.loop,
               env: 1, envTarget: 1, envStep: 0, paused: false, ending: false, report: false, fresh: true, pitch: m.rate};
          this.voices.push(v);
          break;
        }
        case 'stop':
          this.voices.forEach(function (x) { if (x.id === m.id) self.release(x, false); });
          break;
        case 'stopAll':
          this.voices.forEach(function (x) { self.release(x, false); });
          break;
        case 'gain':
          s = this.sound(m.id);
          s.faded = false;
          if (m.fadeMs > 0) {
            s.left = Math.max(1, Math.round(m.fadeMs * scope.sampleRate / 1000));
            s.step = (m.gain - s.gain) / s.left;
            s.target = m.gain;
          } else {
            s.gain = s.target = m.gain;
            s.left = 0;
          }
          break;
        case 'pitch':
          this.voices.forEach(function (x) {
            if (x.id !== m.id) return;
            x.pitch = m.rate;
            x.target = m.rate * x.smp.rate / scope.sampleRate;
            x.glide = Math.max(1, Math.round(GLIDE_S * scope.sampleRate));
          });
          break;
        case 'pause':
          v = this.voice(m.inst);
          if (!v || v.ending) break;
          v.envTarget = m.on ? 0 : 1;
          v.envStep = (m.on ? -1 : 1) / (RAMP_S * scope.sampleRate);
          if (!m.on) v.paused = false;
          break;
        case 'master':
          try {
            var stage = new WebAssembly.Instance(new WebAssembly.Module(m.wasm), {wasi_snapshot_preview1: {proc_exit: function () {}}}).exports;
            stage._initialize();
            stage.mk_master_start(scope.sampleRate);
            this.master = {stage: stage, frames: new Float32Array(stage.memory.buffer, stage.mk_master_buffer(), 2 * BLOCK)};
          } catch (e) {
            this.port.postMessage({t: 'log', text: 'the output\'s master stage could not start (' + e + ')'});
          }
          break;
        case 'inspect':
          // For the page's tests: the state of the voices and of a sound.
          s = this.sound(m.id);
          this.port.postMessage({t: 'inspected', gain: s.gain, samples: this.samples.size,
                                 master: this.master ? this.master.stage.mk_master_gain() : null,
                                 arena: this.arena.blocks.length * ARENA_FRAMES * 2, voices: this.voices.map(function (x) {
            return {inst: x.inst, id: x.id, loop: x.loop, env: x.env, paused: x.paused, ending: x.ending,
                    loopStart: x.smp.loopStart / x.smp.rate, loopEnd: x.smp.loopEnd / x.smp.rate, pitch: x.pitch};
          })});
          break;
      }
    }
    // Makes room for one more voice: the quietest (the oldest among equals)
    // goes over the ramp.
    steal() {
      var best = null, bestGain = Infinity;
      for (var i = 0; i < this.voices.length; i++) {
        var v = this.voices[i];
        if (v.ending) continue;
        var g = this.sound(v.id).gain * v.env;
        if (g < bestGain) { best = v; bestGain = g; }
      }
      if (best) this.release(best, true);
    }
    process(inputs, outputs) {
      var out = outputs[0][0];
      out.fill(0);
      var done = [], self = this;
      for (var n = 0; n < this.voices.length; n++) {
        var v = this.voices[n];
        if (v.fresh) {
          v.fresh = false;
          this.port.postMessage({t: 'started', inst: v.inst, time: scope.currentTime, rate: v.pitch});
        }
        if (v.paused) continue;
        var s = this.sound(v.id), smp = v.smp, d = smp.data, len = d.length;
        var from = smp.loopEnd > smp.loopStart ? smp.loopStart : 0, to = smp.loopEnd > smp.loopStart ? smp.loopEnd : len;
        // The sound's gain over this block (its fade moves sample by sample).
        var g = s.gain, left = s.left, gs = this.gains;
        for (var k = 0; k < BLOCK; k++) {
          if (left > 0) { g += s.step; if (--left === 0) g = s.target; }
          gs[k] = g;
        }
        for (var i = 0; i < BLOCK; i++) {
          if (v.envStep) {
            v.env += v.envStep;
            if ((v.envStep < 0 && v.env <= v.envTarget) || (v.envStep > 0 && v.env >= v.envTarget)) {
              v.env = v.envTarget;
              v.envStep = 0;
              if (v.env === 0) {
                if (v.ending) { done.push(v); break; }
                v.paused = true;
                break;
              }
            }
          }
          var p = Math.floor(v.pos);
          out[i] += hermite(d, p, v.pos - p, v.loop, from, to) * gs[i] * v.env;
          if (v.glide > 0) { v.step += (v.target - v.step) / v.glide; v.glide--; }
          v.pos += v.step;
          if (v.loop) {
            if (v.pos >= to) v.pos -= to - from;
          } else if (v.pos >= len) {
            v.report = true;
            done.push(v);
            break;
          }
        }
      }
      // The gains move on by the block; a fade that reached silence ends
      // the sound's loops.
      this.sounds.forEach(function (s) {
        if (s.left <= 0) return;
        var k = Math.min(BLOCK, s.left);
        s.gain += s.step * k;
        s.left -= k;
        if (s.left === 0) {
          s.gain = s.target;
          if (s.target === 0) s.faded = true;
        }
      });
      for (var j = 0; j < this.voices.length; j++) {
        var x = this.voices[j];
        if (x.loop && !x.ending && this.sound(x.id).faded) { x.report = true; done.push(x); }
      }
      if (this.master) {
        var f = this.master.frames;
        for (var a = 0; a < BLOCK; a++) f[2 * a] = f[2 * a + 1] = out[a];
        this.master.stage.mk_master_process(BLOCK);
        for (var b = 0; b < BLOCK; b++) out[b] = f[2 * b];
      }
      if (done.length) {
        this.voices = this.voices.filter(function (x) { return done.indexOf(x) < 0; });
        done.forEach(function (x) { if (x.report) self.port.postMessage({t: 'ended', inst: x.inst}); });
      }
      return true;
    }
  }
  scope.registerProcessor('mk-sampler', Sampler);
};
