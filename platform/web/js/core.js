// The page side of the browser backend: one namespace (MKWeb) that the C++
// half calls through EM_JS and the page's tests read. This file comes first.
var MKWeb = (typeof window !== 'undefined' && window.MKWeb) || {};
if (typeof window !== 'undefined') window.MKWeb = MKWeb;

MKWeb.module = Module;
// The runtime's log lines, kept for the page's tests (the last ones).
MKWeb.logLines = [];
MKWeb.log = function (line) {
  MKWeb.logLines.push(line);
  if (MKWeb.logLines.length > 1000) MKWeb.logLines.splice(0, 500);
  console.log('maqamkeys: ' + line);
};

// Frame statistics: the work of every frame (ms), the last ones kept; the
// frames that reached the screen (one per animation frame that ran any).
MKWeb.frames = 0;
MKWeb.presented = 0;
MKWeb.frameTimes = [];
MKWeb.frameDone = function (ms, calls, present) {
  MKWeb.frames++;
  if (present) MKWeb.presented++;
  MKWeb.lastDrawCalls = calls;
  MKWeb.frameTimes.push(ms);
  if (MKWeb.frameTimes.length > 2000) MKWeb.frameTimes.splice(0, 1000);
  MKWeb.storage.afterFrame();
  MKWeb.dialogs.frame();
  MKWeb.notice.frame();
  if (MKWeb.onFrame) MKWeb.onFrame();
};

// Copies bytes into the module's memory; the caller frees the pointer.
MKWeb.toHeap = function (bytes) {
  var ptr = Module._malloc(Math.max(1, bytes.length));
  HEAPU8.set(bytes, ptr);
  return ptr;
};

// The screen on show.
MKWeb.screen = function () { return UTF8ToString(Module._mk_web_screen()); };
