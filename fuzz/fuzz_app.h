// A whole app on the headless backend for the fuzz targets that feed a file
// or a reply to the app's own readers: made once per process in a fresh
// folder, started to the main screen.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "core/app.h"
#include "platform/headless/host.h"

namespace mk::fuzz {

// A fresh folder of this process, removed when it exits.
inline const std::filesystem::path& scratch_folder() {
  static const std::filesystem::path* folder = [] {
    std::random_device rd;
    auto* p = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("maqamkeys-fuzz-" + std::to_string(rd()) + std::to_string(rd())));
    std::filesystem::create_directories(*p);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*folder, ec);
    });
    return p;
  }();
  return *folder;
}

struct FuzzApp {
  FuzzApp() {
    root = scratch_folder() / "app";
    host = std::make_unique<headless::HeadlessHost>(root / "storage", root / "files");
    app = std::make_unique<App>(host->platform(), host->runtime());
    app->start();
    for (int i = 0; i < 600 && app->screen() != screens::intro; ++i) host->frames(1);
    app->goto_screen(screens::main);
    host->frames(1);
  }
  Storage& storage() { return host->storage; }

  std::filesystem::path root;
  std::unique_ptr<headless::HeadlessHost> host;
  std::unique_ptr<App> app;
};

inline FuzzApp& fuzz_app() {
  static FuzzApp* app = new FuzzApp();  // lives to the end of the process
  return *app;
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace mk::fuzz
