// The desktop app's sound: the sampler engine on an SDL audio device, its
// samples found by name in the user's own sounds folder, then in the sound
// bank's cache, then among the shipped files. The sound bank is rendered into
// its cache on a background thread when neither the cache nor the shipped
// files hold an up-to-date render (the first start); the sounds it brings
// are loaded once it is done. With
// --silent, or when no audio device opens, a silent stand-in that keeps the
// same state against the app's clock.
//
// This is the one place that chooses the engine: the rest of the app sees
// only mk::Sound and update().
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/sound.h"

namespace mk {
class BankBuilder;
class SamplerSound;
class SdlAudioOutput;
namespace headless {
class HeadlessSound;
}
}  // namespace mk

namespace mk::desktop {

struct SoundSettings {
  std::filesystem::path user_sounds;   // the user's own NAME.wav files
  std::filesystem::path bank_cache;    // where the sound bank is rendered
  std::filesystem::path shipped;       // the shipped sounds
  bool silent = false;
  bool render_bank = true;             // render a missing or stale bank
  int buffer_frames = 128;             // asked of the audio device
};

class DesktopSound {
 public:
  DesktopSound(const SoundSettings& settings, const Clock& clock);
  ~DesktopSound();
  DesktopSound(const DesktopSound&) = delete;
  DesktopSound& operator=(const DesktopSound&) = delete;

  Sound& sound();
  // Once a frame, on the frame loop.
  void update();
  // Whether sound reaches an audio device.
  bool audible() const { return output_ != nullptr; }
  // What plays the sound, for the log.
  const std::string& description() const { return description_; }

  // Where news of the sound bank goes (the runtime's log).
  std::function<void(const std::string&)> log;

  // Whether the sound bank is being rendered, and how far it got (0..1).
  bool rendering() const;
  double render_progress() const;
  // Renders the bank now, on this thread, telling `progress` how far it
  // got; true when the bank is up to date afterwards.
  static bool render_bank(const std::filesystem::path& cache,
                          const std::function<void(double)>& progress, std::string& error);

 private:
  std::unique_ptr<SamplerSound> engine_;
  std::unique_ptr<SdlAudioOutput> output_;
  std::unique_ptr<headless::HeadlessSound> silent_;
  std::unique_ptr<BankBuilder> bank_;
  bool bank_loaded_ = false;
  std::string description_;
};

}  // namespace mk::desktop
