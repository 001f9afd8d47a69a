// The desktop app's sound: the sampler engine on an SDL audio device, its
// samples found by name in the user's own sounds folder, then among the
// shipped files. With --silent, or when no audio device opens, a silent
// stand-in that keeps the same state against the app's clock.
//
// This is the one place that chooses the engine: the rest of the app sees
// only mk::Sound and update().
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/sound.h"

namespace mk {
class SamplerSound;
class SdlAudioOutput;
namespace headless {
class HeadlessSound;
}
}  // namespace mk

namespace mk::desktop {

struct SoundSettings {
  std::vector<std::filesystem::path> folders;  // searched in order for NAME.wav
  bool silent = false;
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

 private:
  std::unique_ptr<SamplerSound> engine_;
  std::unique_ptr<SdlAudioOutput> output_;
  std::unique_ptr<headless::HeadlessSound> silent_;
  std::string description_;
};

}  // namespace mk::desktop
