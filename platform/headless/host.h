// The headless backend as one piece: every facility, storage in a real folder,
// and a frame driver whose clock advances with the frames.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/clock.h"
#include "platform/headless/device.h"
#include "platform/headless/dialogs.h"
#include "platform/headless/draw.h"
#include "platform/headless/input.h"
#include "platform/headless/net.h"
#include "platform/headless/sound.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/storage.h"

namespace mk::headless {

class HeadlessHost {
 public:
  // `storage_root` is the app's writable folder; `app_files` the shipped files.
  // `make_net`, when given, makes the network the app uses instead of the
  // scripted one (a real network against a real server).
  using NetFactory = std::function<std::unique_ptr<Net>(Storage&)>;
  HeadlessHost(std::filesystem::path storage_root, std::filesystem::path app_files, NetFactory make_net = {});

  Platform& platform() { return platform_; }
  Runtime& runtime() { return runtime_; }

  // Runs n frames; before each, the clock advances by one frame's time.
  void frames(int n);
  // Advances the clock only.
  void wait(double ms) { clock.advance(ms); }

  HeadlessClock clock;
  HeadlessInput input;
  Storage storage;
  HeadlessDraw draw;
  HeadlessSound sound;
  HeadlessNet net;
  HeadlessDialogs dialogs;
  HeadlessDevice device;
  HeadlessRecorder recorder;
  HeadlessShare share;
  std::vector<std::string> log_lines;

 private:
  std::unique_ptr<Net> real_net_;
  Platform platform_;
  Runtime runtime_;
};

}  // namespace mk::headless
