// The desktop app's MIDI: controllers in through RtMidi (every port, also
// ones plugged in later), MIDI out when asked, and the settings of section
// [midi] of the settings file (base, out, api); the command line wins.
//
// Nothing here waits on the MIDI system: the backend opens it on a thread
// of its own, and what it finds (a system opened or gone, controllers
// plugged in or out) is told in the log as it happens. With MIDI out, the
// register of each instrument is read from its sample files on a thread of
// its own, and looked for again later while files are missing (the sound
// bank still rendering on the first start).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/desktop/options.h"
#include "platform/clock.h"

namespace mk {
class App;
class MidiKeys;
class MpeOut;
class RtMidiBackend;
class SoundingNotes;
}  // namespace mk

namespace mk::desktop {

struct MidiSettings {
  int base = 48;
  bool out = false;
  std::string api;  // "alsa", "jack" or "" for either
};

// The file's [midi] section over `s`, then the command line's options.
MidiSettings midi_settings(const std::filesystem::path& settings_file, const Options& o);

class DesktopMidi {
 public:
  // `sound_folders`: where the sampler finds the key sounds, in its order.
  DesktopMidi(const MidiSettings& settings, const Clock& clock, std::vector<std::string> sound_folders = {});
  ~DesktopMidi();

  // Plays `app` from now on (and sends its notes when MIDI out is on).
  void attach(App& app);
  void detach();
  // Once a frame, before the keyboard's step: the messages that arrived.
  void update();
  // Between frames, when messages arrived: presses start their notes now.
  void take_now();
  // Called on MIDI's own thread when a message arrives (to wake the frame
  // loop); it must not touch the app.
  void on_arrival(std::function<void()> wake);
  // For the log.
  std::string description() const;
  // Where the log lines go when something changes (update() calls it).
  std::function<void(const std::string&)> log;

  RtMidiBackend& backend() { return *backend_; }
  // Where MIDI out's notes sound (null without MIDI out).
  const SoundingNotes* sounding_notes() const;

 private:
  class RegisterFinder;
  MidiSettings settings_;
  std::unique_ptr<RtMidiBackend> backend_;
  std::unique_ptr<MidiKeys> keys_;
  std::unique_ptr<MpeOut> out_;
  std::unique_ptr<RegisterFinder> registers_;
  std::vector<std::string> sound_folders_;
  App* app_ = nullptr;
  bool zone_started_ = false;
  long seen_changes_ = -1;
};

}  // namespace mk::desktop
