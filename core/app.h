// One running app: the app state plus the platform services and the runtime
// it runs on. No global state: a test builds as many apps as it wants.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/app_hooks.h"
#include "core/app_state.h"
#include "platform/platform.h"
#include "platform/runtime.h"

namespace mk {

// Screen names.
namespace screens {
inline constexpr const char* startup = "startup_r";
inline constexpr const char* intro = "Intro_r";
inline constexpr const char* main = "main_r";
inline constexpr const char* tone = "Tone";
inline constexpr const char* mkamat = "mkamat";
inline constexpr const char* ekaa = "ekaa";
inline constexpr const char* music = "music";
inline constexpr const char* notat = "notat_r";
inline constexpr const char* notat2 = "notat2_r";
inline constexpr const char* training = "Training";
inline constexpr const char* record = "record_r";
inline constexpr const char* mysongs = "mysongs_r";
inline constexpr const char* lab = "Lab";
inline constexpr const char* pickshare = "PickShareMusicR";
}  // namespace screens

class App : public AppState {
 public:
  App(Platform& platform, Runtime& runtime);
  // Removes the screen's objects while the state they work on still exists.
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Platform& pf;
  Runtime& rt;
  // The pitch wheel of a MIDI controller, -1 (down) .. 1 (up); the pitch-bend
  // control follows it as it follows a finger.
  double bend_wheel = 0;
  // Told of every note the keyboard starts and releases (MIDI out); may be null.
  class NoteOut* note_out = nullptr;
  // Exports songs off the frame loop (the desktop app's); may be null.
  class ExportService* exporter = nullptr;
  // What the base tells the areas above it (set by the constructor).
  std::unique_ptr<AppHooks> hooks;
  // The pitch the screen's pitch-bend control gives the latest note when its
  // key's pitch is `base`: the octave, vibrato and bend as the control holds
  // them. Empty on a screen without the control, where a note sounds at its
  // key's pitch. A note started on arrival takes it at once, as the frame
  // step would give it.
  std::function<double(double base)> bend_pitch;

  Sound& sound() { return pf.sound; }
  Storage& storage() { return pf.storage; }
  Draw& draw() { return pf.draw; }
  // The runtime's millisecond clock.
  double now() const { return pf.clock.now_ms(); }
  const std::string& screen() const { return rt.screen(); }
  void goto_screen(const std::string& name) { rt.goto_screen(name); }

  // Defines every screen and opens the start-up screen.
  void start();

  // Start a key's note when its press arrives (a touch or a held key, before
  // the next frame) instead of in the frame step: the desktop's low-latency
  // setting. Off by default, so that every note starts in its frame.
  bool play_on_arrival = false;
  // The user was told that the settings file could not be written; cleared
  // by the next write that succeeds (core/settings.h).
  bool settings_failure_told = false;
};

// An object of the app: has the app at hand.
class AppObject : public Object {
 public:
  explicit AppObject(App& app) : app(app) {}
  App& app;
};

}  // namespace mk
