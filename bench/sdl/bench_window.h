// The whole app in a real window for the desktop benchmarks: a fresh
// storage folder, the build's artwork, the main screen opened the way a
// user gets there.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/sdl/host.h"

namespace mk::bench {

struct BenchWindow {
  // `software`: SDL's software renderer; else OpenGL, also on a driver that
  // draws in software when `gl_on_software_driver` (else the app's choice).
  BenchWindow(Sound& sound, bool software, bool gl_on_software_driver = true) {
    std::random_device rd;
    storage = std::filesystem::temp_directory_path() / ("maqamkeys-bench-" + std::to_string(rd()));
    sdl::HostOptions o;
    o.storage_root = storage;
    o.app_files = MAQAMKEYS_ASSET_DIR;
    o.window.software = software;
    o.window.gl_on_software_driver = gl_on_software_driver;
    host = std::make_unique<sdl::SdlHost>(o, sound);
    if (host->ok()) app = std::make_unique<App>(host->platform(), host->runtime());
  }
  ~BenchWindow() {
    app.reset();  // removes the screen's objects while the runtime exists
    host.reset();
    std::error_code ec;
    std::filesystem::remove_all(storage, ec);
  }
  bool ok() const { return app != nullptr; }
  // Start-up, the intro, then the main screen, run paced for `frames` more.
  void open_main(int frames) {
    app->start();
    for (int i = 0; i < 600 && app->screen() != screens::intro; ++i) host->frame();
    app->goto_screen(screens::main);
    host->run(frames, true);
  }

  std::filesystem::path storage;
  std::unique_ptr<sdl::SdlHost> host;
  std::unique_ptr<App> app;
};

// Nearest-rank percentile q (0..1) of some values.
inline double rank(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
  return v[std::clamp<size_t>(i, 1, v.size()) - 1];
}

}  // namespace mk::bench
