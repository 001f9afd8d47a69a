// The page around the app: the canvas and its listeners before main runs,
// the fonts and the end of the loading screen once the runtime is up.
Module.preRun = Module.preRun || [];
Module.preRun.unshift(function () {
  var canvas = document.getElementById('canvas');
  MKWeb.draw.setup(canvas);
  MKWeb.input.setup(canvas);
});
Module.onRuntimeInitialized = function () {
  // Texts drawn before the fonts arrived are drawn again with them.
  MKWeb.fontsReady = MKWeb.loadFonts().then(function () { MKWeb.draw.dirty = true; });
  MKWeb.started = performance.now();
  if (Module.mkStarted) Module.mkStarted();
};
