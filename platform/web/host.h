// The browser backend as one piece: every facility, the storage folder on
// IndexedDB, the shipped files in the page's preloaded package, and the
// frame loop on the browser's animation frames (emscripten_set_main_loop).
//
// One frame: the dialog takes the input while it shows; the runtime's frame
// runs; the storage is saved to IndexedDB right after a frame that wrote a
// file (js/storage.js).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/storage.h"
#include "platform/web/clock.h"
#include "platform/web/device.h"
#include "platform/web/dialogs.h"
#include "platform/web/draw.h"
#include "platform/web/input.h"
#include "platform/web/net.h"
#include "platform/web/recorder.h"
#include "platform/web/share.h"
#include "platform/web/sound.h"

namespace mk::web {

// Where the page keeps its files (see js/storage.js): the storage folder is
// mounted on IndexedDB, the shipped files come in the preloaded package.
inline constexpr const char* kStorageRoot = "/data";
inline constexpr const char* kAppFiles = "/app";

class WebHost {
 public:
  explicit WebHost(const Deployment& deployment);
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  Platform& platform() { return platform_; }
  Runtime& runtime() { return runtime_; }

  // Runs one frame.
  void frame();
  // Hands the frame loop to the browser; returns at once. `before_frame`
  // runs at the start of every frame.
  void run(std::function<void()> before_frame);

  // The host the page's callbacks reach (one page, one host).
  static WebHost* current();

  WebClock clock;
  WebInput input;
  Storage storage;
  WebDraw draw;
  WebSound sound;
  WebNet net;
  WebDialogs dialogs;
  WebDevice device;
  WebRecorder recorder;
  WebShare share;

  // The interface language ("ar", "en") that the page's own texts follow.
  void set_language(const std::string& lang);

  // Milliseconds of the last frames' work (runtime frame to the end of
  // drawing), for the page's statistics.
  double last_frame_ms() const { return last_frame_ms_; }

 private:
  Platform platform_;
  Runtime runtime_;
  std::function<void()> before_frame_;
  bool dialog_shown_ = false;
  std::string language_;
  double last_frame_ms_ = 0;
};

}  // namespace mk::web
