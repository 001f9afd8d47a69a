#include "platform/sdl/host.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace mk::sdl {

namespace {

// The user event that wake() pushes.
constexpr int kWakeCode = 0x6d6b;

double ms_since(Uint64 start) {
  return static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

Video::Video(const WindowOptions& options) {
  // Fingers are fingers and the mouse is the mouse: no events made from the
  // other kind.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // SDL reads this when a texture is created, so it is set before there are any.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return;
  }
  // Remembered so that the destructor quits the subsystems only if they started; a window that
  // fails to open still leaves them up.
  up_ = true;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  if (!window.open(options)) error = window.error();
  // Typing goes to SDL only while a text dialog shows.
  SDL_StopTextInput();
}

Video::~Video() {
  // The window goes before the video subsystem it depends on.
  window.close();
  if (up_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

SdlHost::SdlHost(const HostOptions& o, Sound& sound)
    : video_(o.window),
      storage(o.storage_root, o.app_files),
      draw(video_.window.renderer(), o.app_files),
      net(storage, o.deployment.server_url),
      dialogs(draw),
      device(o.url_opener),
      recorder(storage, o.take_check),
      share(storage, [this](const std::string& where) {
        log_lines.push_back("shared: " + where);
        dialogs.message("Saved to " + where);
      }),
      platform_{input, draw, sound, clock, storage, net, dialogs, device, recorder, share,
                o.deployment, {}},
      runtime_(platform_) {
  platform_.log = [this](const std::string& line) {
    log_lines.push_back(line);
    if (log_lines.size() > 1000) log_lines.erase(log_lines.begin(), log_lines.begin() + 500);
    std::cerr << "maqamkeys: " << line << "\n";
  };
  if (!ok()) return;
  draw.set_view(video_.window.view());
  if (!draw.set_fonts(find_fonts(o.font))) platform_.log("no font found: texts are not drawn");
}

SdlHost::~SdlHost() {
  if (captured_) SDL_FreeSurface(captured_);
}

void SdlHost::view_changed() {
  // The window measures itself first; draw then gets the new view, not the old one.
  video_.window.update_view();
  draw.set_view(video_.window.view());
}

void SdlHost::toggle_fullscreen() {
  video_.window.set_fullscreen(!video_.window.fullscreen());
  view_changed();
}

void SdlHost::take_events() {
  // Right after a wait SDL's queue holds what the window system sent: the
  // wait pumped it last (one pump a frame, each a few calls to the X server).
  if (!pumped_) SDL_PumpEvents();
  pumped_ = false;
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) take_event(e);
}

std::chrono::steady_clock::time_point SdlHost::wait_for_frame(
    std::chrono::steady_clock::time_point next, std::chrono::steady_clock::duration period) {
  using namespace std::chrono;
  // One wake per frame when nothing happens: SDL's wait counts whole
  // milliseconds, so it is asked for the time left rounded up (the frame
  // starts up to a millisecond late, never early; the pace keeps to the
  // deadlines). An event ends the wait at once and is taken as it comes.
  for (;;) {
    const auto now = steady_clock::now();
    const auto left = duration_cast<microseconds>(next - now).count();
    if (left <= 0) break;
    SDL_Event e;
    const bool got = SDL_WaitEventTimeout(&e, static_cast<int>((left + 999) / 1000));
    pumped_ = true;
    if (!got) continue;
    take_event(e);
    // The frame after an event comes at the next frame boundary.
    const auto now_after = steady_clock::now();
    if (next - now_after > period) next -= (next - now_after) / period * period;
  }
  return next;
}

void SdlHost::wake() {
  // One wake event in the queue at a time, however fast messages come.
  if (wake_pending_.exchange(true)) return;
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  e.user.code = kWakeCode;
  if (SDL_PushEvent(&e) != 1) wake_pending_ = false;
}

void SdlHost::take_event(SDL_Event& e) {
  if (e.type == SDL_POLLSENTINEL) return;  // SDL's own mark in its queue
  ++events_;
  if (e.type == SDL_USEREVENT && e.user.code == kWakeCode) {
    wake_pending_ = false;
    if (woken) woken();
    return;
  }
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
        view_changed();
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        draw.invalidate();  // the window system lost what it showed
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        input.release_all();
      }
      return;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      view_changed();
      return;
    case SDL_KEYDOWN: {
      SDL_Keycode k = e.key.keysym.sym;
      bool alt_enter = (k == SDLK_RETURN) && (e.key.keysym.mod & KMOD_ALT);
      if ((k == SDLK_F11 || alt_enter) && !e.key.repeat) {
        toggle_fullscreen();
        return;
      }
      break;
    }
    default:
      break;
  }
  if (dialogs.active() && dialogs.handle(e, video_.window.view())) return;
  // While a dialog shows, typing is the dialog's, never a note.
  if (dialogs.active() && e.type == SDL_KEYDOWN) return;
  input.handle(e, video_.window.view());
}

bool SdlHost::frame() { return run_frame(true); }

bool SdlHost::run_frame(bool take_input) {
  if (before_frame) before_frame();
  const Uint64 start = SDL_GetPerformanceCounter();
  // A dialog that opened lifts the fingers on the app: it takes the input.
  if (dialogs.active() && !dialog_shown_) input.release_all();
  dialog_shown_ = dialogs.active();
  if (take_input) take_events();
  device.update();
  recorder.update();

  const unsigned long clock_reads = clock.reads();
  runtime_.run_frame();
  dialogs.draw();
  if (overlay) overlay(draw);
  // A frame the screen already shows is neither drawn nor presented.
  const bool changed = draw.finish_frame();
  const bool timed = clock.reads() != clock_reads;

  if (capture_ && (changed || !captured_)) {
    if (captured_) SDL_FreeSurface(captured_);
    captured_ = video_.window.read_back();
  }
  const Uint64 before_present = SDL_GetPerformanceCounter();
  if (changed) video_.window.present();
  ++(changed ? presented_ : skipped_);
  if (record_timings_)
    timings_.push_back({ms_since(start), draw.last_draw_ms(), ms_since(before_present)});

  const bool quiet = events_ == 0 && !changed && !timed && nothing_going();
  quiet_frames_ = quiet ? quiet_frames_ + 1 : 0;
  events_ = 0;
  return !quit_;
}

bool SdlHost::nothing_going() {
  if (runtime_.next_screen() != runtime_.screen() || dialogs.pending() || net.pending() ||
      recorder.recording() || recorder.playing())
    return false;
  for (const TouchPoint& p : runtime_.touches())
    if (p.held || p.pressed || p.released) return false;
  for (const HeldKey& k : runtime_.held_keys())
    if (k.held || k.pressed || k.released) return false;
  Sound& sound = platform_.sound;
  for (SoundId id = 0; id < sound.sound_count(); ++id)
    if (sound.playing(id)) return false;
  return true;
}

void SdlHost::run(long long frames, bool paced) {
  using clock_type = std::chrono::steady_clock;
  auto next = clock_type::now();
  for (long long n = 0; (frames < 0 || n < frames) && !quit_;) {
    if (!frame()) break;
    ++n;
    if (!paced) continue;
    auto period = std::chrono::duration_cast<clock_type::duration>(
        std::chrono::duration<double>(1.0 / runtime_.frame_rate()));
    next += period;
    // At rest the frames of the next periods run now and the wait sleeps
    // through them (see the head).
    for (int ahead = 1; ahead < kRestFrames && at_rest() && (frames < 0 || n < frames) && !quit_ &&
                        !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
         ++ahead) {
      if (!run_frame(false)) break;
      ++n;
      ++rest_frames_;
      next += period;
    }
    auto now = clock_type::now();
    if (now < next) {
      next = wait_for_frame(next, period);
    } else if (now - next > period) {
      next = now;  // too far behind: do not rush to catch up
    }
  }
}

bool SdlHost::save_capture(const std::filesystem::path& png) const {
  if (!captured_) return false;
  std::error_code ec;
  // A failure here is not reported by itself; the save below then fails and gives false.
  if (png.has_parent_path()) std::filesystem::create_directories(png.parent_path(), ec);
  return IMG_SavePNG(captured_, png.string().c_str()) == 0;
}

}  // namespace mk::sdl
