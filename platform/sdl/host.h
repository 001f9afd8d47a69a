// The desktop backend as one piece: a window, every facility, the app's
// storage in a real folder, and a frame driver. The sound is given from
// outside (the app chooses its engine), so that the backend does not depend
// on one.
//
// One frame: take the window's events (to the dialog on screen, else to the
// touch input), run the runtime's frame, draw the dialog on screen and the
// overlay, read the pixels back when asked, present. Between paced frames
// the host waits for events and takes each as it arrives, so that a press
// reaches the input (and its note may start) without waiting for the frame.
//
// At rest the paced loop wakes less often, never running fewer frames: a
// frame is quiet when no event came for it, it changed nothing on screen,
// read no clock, and left nothing going (no finger or key held, no sound
// playing, no screen change, dialog, request, recording or playback
// pending). After kQuietFrames quiet frames in a row, the frames of the
// next kRestFrames - 1 periods run at once, one after another, as long as
// each stays quiet and no event is queued, and the loop sleeps through
// their periods (a fifth of a second). Timers and every frame-counted rule
// see the same frames, a timer that runs out in such a stretch up to that
// much early; an event ends the sleep at the next frame boundary, as in
// any wait, and is taken when it arrives, so a press plays as soon as
// ever. Input that does not come as an SDL event must call wake() (MIDI
// does), or it waits for the end of the sleep.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/sdl/clock.h"
#include "platform/sdl/curl_net.h"
#include "platform/sdl/device.h"
#include "platform/sdl/dialogs.h"
#include "platform/sdl/draw.h"
#include "platform/sdl/input.h"
#include "platform/sdl/recorder.h"
#include "platform/sdl/share.h"
#include "platform/sdl/window.h"
#include "platform/storage.h"

struct SDL_Surface;
union SDL_Event;

namespace mk::sdl {

struct HostOptions {
  std::filesystem::path storage_root;  // the app's writable folder
  std::filesystem::path app_files;     // the shipped files (pictures, sounds)
  WindowOptions window;
  Deployment deployment;
  std::string font;                    // a font file to prefer ("" for none)
  std::string url_opener = "xdg-open";
  SdlRecorder::TakeCheck take_check;   // a take's file before it plays
};

// SDL's video subsystem and the window, up before the facilities that draw.
class Video {
 public:
  explicit Video(const WindowOptions& options);
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;
  bool ok() const { return window.is_open(); }
  std::string error;
  Window window;

 private:
  bool up_ = false;
};

class SdlHost {
 public:
  SdlHost(const HostOptions& options, Sound& sound);
  ~SdlHost();
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // False when no window could be opened (no display): nothing is drawn.
  bool ok() const { return video_.ok(); }
  const std::string& error() const { return video_.error; }
  Window& window() { return video_.window; }

  Platform& platform() { return platform_; }
  Runtime& runtime() { return runtime_; }

  // Runs one frame; false once the window was closed or quit() was called.
  bool frame();
  // Runs frames at the runtime's frame rate until the window closes, or
  // until `frames` frames ran when it is >= 0; `paced` false runs them as
  // fast as they go.
  void run(long long frames = -1, bool paced = true);
  void quit() { quit_ = true; }
  bool quitting() const { return quit_; }

  // Keeps a copy of every frame's pixels from now on (read before present).
  void set_capture(bool on) { capture_ = on; }
  // The last frame kept (owned by the host), or null.
  SDL_Surface* captured() const { return captured_; }
  bool save_capture(const std::filesystem::path& png) const;

  // Called at the start of every frame (the sound engine's update).
  std::function<void()> before_frame;
  // Wakes the host from its wait between frames; safe on any thread (a MIDI
  // callback). `woken` then runs on the frame loop at once.
  void wake();
  std::function<void()> woken;
  // Draws over every frame, after the dialogs (a progress bar).
  std::function<void(SdlDraw&)> overlay;

  struct FrameTime {
    double frame_ms = 0;  // events to present, without the pacing's wait
    double draw_ms = 0;   // the runtime's drawing (begin_frame to end_frame)
    double present_ms = 0;
  };
  void set_record_timings(bool on) { record_timings_ = on; }
  const std::vector<FrameTime>& timings() const { return timings_; }
  void clear_timings() { timings_.clear(); }

  void toggle_fullscreen();

  // Frames presented, and frames not presented because nothing changed.
  long long presented() const { return presented_; }
  long long skipped() const { return skipped_; }

  static constexpr int kQuietFrames = 30;
  static constexpr int kRestFrames = 12;
  // Whether the last kQuietFrames frames were quiet (see the head).
  bool at_rest() const { return quiet_frames_ >= kQuietFrames; }
  // Frames run ahead of their period at rest so far.
  long long rest_frames() const { return rest_frames_; }

 private:
  // One frame; `take_input` false for a frame run ahead at rest, which
  // leaves the event queue (empty then) alone.
  bool run_frame(bool take_input);
  void take_events();
  void take_event(SDL_Event& e);
  // Takes events as they arrive until `next`, and returns when it ended:
  // `next`, or once an event came, the first of `next - k * period` (k >= 0)
  // still ahead, so that a sleep at rest ends at the next frame boundary.
  std::chrono::steady_clock::time_point wait_for_frame(std::chrono::steady_clock::time_point next,
                                                       std::chrono::steady_clock::duration period);
  // Whether the frame that just ran left anything going (see the head).
  bool nothing_going();
  void view_changed();

  Video video_;

 public:
  // The facilities, for tests and the desktop app.
  SdlClock clock;
  SdlInput input;
  Storage storage;
  SdlDraw draw;
  CurlNet net;
  SdlDialogs dialogs;
  SdlDevice device;
  SdlRecorder recorder;
  SdlShare share;
  std::vector<std::string> log_lines;

 private:
  Platform platform_;
  Runtime runtime_;
  bool quit_ = false;
  bool pumped_ = false;    // the wait before this frame pumped SDL's events
  long long events_ = 0;   // events taken since the last frame
  long long quiet_frames_ = 0, rest_frames_ = 0;
  std::atomic<bool> wake_pending_{false};
  bool capture_ = false;
  bool dialog_shown_ = false;
  bool record_timings_ = false;
  SDL_Surface* captured_ = nullptr;
  long long presented_ = 0, skipped_ = 0;
  std::vector<FrameTime> timings_;
};

}  // namespace mk::sdl
