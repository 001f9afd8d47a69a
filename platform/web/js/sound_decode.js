// Decoding a sound of the bank (Ogg Vorbis) into 16-bit PCM for the
// sampler (js/sound_worklet.js). With WebCodecs the Ogg packets go to an
// AudioDecoder and each decoded block is copied out and closed at once, so
// that nothing the page must wait for a garbage collection to free is left
// behind (AudioBuffers made by decodeAudioData are freed only then, and
// memory grows by every sound decoded); a browser without it decodes
// through the audio context. A stereo file is mixed down to mono (the bank
// is mono). The result has the file's `frames` frames at its rate (through
// the audio context: as many at the context's rate).
MKWeb.decode = {
  scratch: new Float32Array(8192),

  // The packets of an Ogg stream (one logical stream, as the bank's files).
  oggPackets: function (bytes) {
    var out = [], parts = [], at = 0;
    while (at + 27 <= bytes.length) {
      if (bytes[at] !== 0x4f || bytes[at + 1] !== 0x67 || bytes[at + 2] !== 0x67 || bytes[at + 3] !== 0x53) {
        throw new Error('not an Ogg page at byte ' + at);
      }
      var segments = bytes[at + 26], data = at + 27 + segments;
      if (data > bytes.length) throw new Error('a cut Ogg page');
      for (var i = 0; i < segments; i++) {
        var len = bytes[at + 27 + i];
        if (data + len > bytes.length) throw new Error('a cut Ogg page');
        parts.push(bytes.subarray(data, data + len));
        data += len;
        if (len < 255) {
          var n = 0, o = 0;
          parts.forEach(function (p) { n += p.length; });
          var packet = new Uint8Array(n);
          parts.forEach(function (p) { packet.set(p, o); o += p.length; });
          out.push(packet);
          parts = [];
        }
      }
      at = data;
    }
    return out;
  },
  // Vorbis's three header packets in Xiph lacing: the decoder's description.
  xiph: function (packets) {
    var sizes = [];
    packets.slice(0, -1).forEach(function (p) {
      for (var n = p.length; ; n -= 255) { sizes.push(Math.min(n, 255)); if (n < 255) break; }
    });
    var total = 1 + sizes.length;
    packets.forEach(function (p) { total += p.length; });
    var out = new Uint8Array(total), o = 1 + sizes.length;
    out[0] = packets.length - 1;
    out.set(sizes, 1);
    packets.forEach(function (p) { out.set(p, o); o += p.length; });
    return out;
  },
  // Adds n frames of mono or planar float samples into out (16-bit) at `at`.
  put: function (out, at, planes, n) {
    var end = Math.min(n, out.length - at);
    for (var i = 0; i < end; i++) {
      var v = 0;
      for (var c = 0; c < planes.length; c++) v += planes[c][i];
      v = v / planes.length * 32767;
      out[at + i] = v > 32767 ? 32767 : v < -32768 ? -32768 : Math.round(v);
    }
  },
  // An Int16Array of `frames` frames at least: `into` when it is long enough.
  room: function (into, frames) { return into && into.length >= frames ? into : new Int16Array(frames); },
  withCodecs: function (bytes, frames, into) {
    var self = this, packets = this.oggPackets(bytes), id = packets[0];
    if (!id || id.length < 16 || id[0] !== 1) return Promise.reject(new Error('not Ogg Vorbis'));
    var channels = id[11], rate = (id[12] | (id[13] << 8) | (id[14] << 16) | (id[15] << 24)) >>> 0;
    var out = this.room(into, frames), at = 0;
    return new Promise(function (resolve, reject) {
      var decoder = new AudioDecoder({
        output: function (data) {
          var n = data.numberOfFrames, planes = [];
          if (self.scratch.length < n * channels) self.scratch = new Float32Array(n * channels);
          for (var c = 0; c < channels; c++) {
            var plane = self.scratch.subarray(c * n, (c + 1) * n);
            data.copyTo(plane, {planeIndex: c, format: 'f32-planar'});
            planes.push(plane);
          }
          data.close();
          self.put(out, at, planes, Math.min(n, frames - at));
          at += n;
        },
        error: reject
      });
      decoder.configure({codec: 'vorbis', sampleRate: rate, numberOfChannels: channels, description: self.xiph(packets.slice(0, 3))});
      for (var i = 3; i < packets.length; i++) {
        decoder.decode(new EncodedAudioChunk({type: 'key', timestamp: i * 1000, data: packets[i]}));
      }
      decoder.flush().then(function () {
        decoder.close();
        // What the decoder did not give (a short file) is silence.
        if (at < frames) out.fill(0, at, frames);
        resolve({data: out, frames: frames, rate: rate});
      }, reject);
    });
  },
  // The audio context decodes at its own rate (the length follows it).
  withContext: function (bytes, ctx, into) {
    var self = this;
    return ctx.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length)).then(function (b) {
      var out = self.room(into, b.length), planes = [];
      for (var c = 0; c < b.numberOfChannels; c++) planes.push(b.getChannelData(c));
      self.put(out, 0, planes, b.length);
      return {data: out, frames: b.length, rate: b.sampleRate};
    });
  },
  // bytes: a Uint8Array of the file; resolves to {data, frames, rate}: the
  // samples in data's first frames, data being `into` when it has room.
  vorbis: function (bytes, frames, ctx, into) {
    if (typeof AudioDecoder === 'undefined') return this.withContext(bytes, ctx, into);
    var self = this;
    return this.withCodecs(bytes, frames, into).catch(function (e) {
      MKWeb.log('WebCodecs could not decode a sound (' + e + '): the audio context does');
      return self.withContext(bytes, ctx, into);
    });
  }
};
