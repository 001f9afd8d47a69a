// The desktop app's MIDI: controllers in through RtMidi (every port, also
// ones plugged in later), MIDI out when asked, and the settings of section
// [midi] of the settings file (base, out, api); the command line wins.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "apps/desktop/options.h"
#include "platform/clock.h"

namespace mk {
class App;
class MidiKeys;
class MpeOut;
class RtMidiBackend;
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
  DesktopMidi(const MidiSettings& settings, const Clock& clock);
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

 private:
  MidiSettings settings_;
  std::unique_ptr<RtMidiBackend> backend_;
  std::unique_ptr<MidiKeys> keys_;
  std::unique_ptr<MpeOut> out_;
  App* app_ = nullptr;
  bool zone_started_ = false;
};

}  // namespace mk::desktop
