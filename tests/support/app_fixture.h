// A whole app on the headless backend with a fresh storage folder, for tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/app.h"
#include "platform/headless/host.h"
#include "tests/support/wait.h"

namespace mk::test {

// A fresh temporary folder, removed when the object goes.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("maqamkeys-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The app's shipped files for tests: the build's asset folder when it was
// rendered, else an empty folder (pictures are then absent, which is legal).
inline std::filesystem::path test_assets() {
#ifdef MAQAMKEYS_ASSET_DIR
  return MAQAMKEYS_ASSET_DIR;
#else
  return {};
#endif
}

class AppTest : public ::testing::Test {
 protected:
  AppTest() { make_app(); }

  // Builds the host and the app; the storage folder stays across calls, so a
  // second make_app() is a restart of the app on the same device.
  void make_app() {
    app_.reset();
    host_.reset();
    host_ = std::make_unique<headless::HeadlessHost>(storage_.path() / "storage", assets_dir());
    app_ = std::make_unique<App>(host_->platform(), host_->runtime());
  }
  virtual std::filesystem::path assets_dir() { return test_assets(); }

  // Starts the app and runs frames until the main screen is open.
  void start_to_main() {
    app().start();
    frames_until(screens::intro);
    app().goto_screen(screens::main);
    frames(1);
  }
  // Runs frames until the screen is open (at most `limit` frames).
  void frames_until(const std::string& screen, int limit = 600) {
    for (int i = 0; i < limit && app().screen() != screen; ++i) host().frames(1);
    ASSERT_EQ(app().screen(), screen);
  }
  void frames(int n) { host().frames(n); }
  // Runs frames until `done` holds (at most `limit` frames); false if never.
  template <class F>
  bool frames_while_not(F done, int limit = 2000) {
    return step_until([&] { frames(1); }, done, limit);
  }

  App& app() { return *app_; }
  headless::HeadlessHost& host() { return *host_; }
  Storage& storage() { return host_->storage; }
  // The app's storage folder on disk.
  std::filesystem::path storage_path() const { return storage_.path() / "storage"; }

  // Touch helpers: the change shows in the next frame.
  void down(int i, float x, float y) { host().input.down(i, x, y); }
  void up(int i) { host().input.up(i); }
  // A tap: down in one frame, up in the next.
  void tap(float x, float y, int i = 0) {
    down(i, x, y);
    frames(1);
    up(i);
    frames(1);
  }

  TempDir storage_;
  std::unique_ptr<headless::HeadlessHost> host_;
  std::unique_ptr<App> app_;
};

}  // namespace mk::test
