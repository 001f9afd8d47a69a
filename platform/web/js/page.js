// The page around the app: the canvas and its listeners before main runs,
// the fonts and the end of the loading screen once the runtime is up.
Module.preRun = Module.preRun || [];
Module.preRun.unshift(function () {
  var canvas = document.getElementById('canvas');
  MKWeb.draw.setup(canvas);
  MKWeb.input.setup(canvas);
});
Module.onRuntimeInitialized = function () {
  MKWeb.fontsReady = MKWeb.loadFonts();
  MKWeb.started = performance.now();
  if (Module.mkStarted) Module.mkStarted();
};
