// The voice recorder: the microphone through getUserMedia and
// MediaRecorder; a take goes to the C++ side whole when recording stops.
// Playback of a take through an audio element.
MKWeb.recorder = {
  record: function (on) {
    var self = this;
    if (on) {
      this.chunks = [];
      this.wanted = true;
      if (!navigator.mediaDevices || !window.MediaRecorder) { self.deliver(null); return; }
      navigator.mediaDevices.getUserMedia({audio: true}).then(function (stream) {
        if (!self.wanted) { stream.getTracks().forEach(function (t) { t.stop(); }); self.deliver(null); return; }
        self.stream = stream;
        self.media = new MediaRecorder(stream);
        self.media.ondataavailable = function (e) { if (e.data.size) self.chunks.push(e.data); };
        self.media.onstop = function () {
          stream.getTracks().forEach(function (t) { t.stop(); });
          new Blob(self.chunks).arrayBuffer().then(function (b) { self.deliver(new Uint8Array(b)); });
        };
        self.media.start();
      }, function (e) {
        MKWeb.log('no microphone: ' + e);
        self.deliver(null);
      });
    } else {
      this.wanted = false;
      if (this.media && this.media.state !== 'inactive') this.media.stop();
      this.media = null;
    }
  },
  deliver: function (bytes) {
    var ptr = bytes ? MKWeb.toHeap(bytes) : 0;
    Module._mk_web_recorded(ptr, bytes ? bytes.length : 0);
    if (ptr) Module._free(ptr);
  },
  play: function (path) {
    var bytes;
    try { bytes = FS.readFile(path); } catch (e) { return false; }
    this.stopPlayback();
    var url = URL.createObjectURL(new Blob([bytes]));
    var audio = this.audio = new Audio(url);
    var done = function () {
      URL.revokeObjectURL(url);
      if (MKWeb.recorder.audio === audio) { MKWeb.recorder.audio = null; Module._mk_web_playback_ended(); }
    };
    audio.onended = done;
    audio.onerror = done;
    audio.play().catch(done);
    return true;
  },
  stopPlayback: function () {
    if (this.audio) { var a = this.audio; this.audio = null; a.pause(); }
  }
};
