#include "apps/desktop/desktop_sound.h"

#include "platform/audio/sample_locator.h"
#include "platform/audio/sampler_sound.h"
#include "platform/audio/sdl_audio_output.h"
#include "platform/headless/sound.h"

namespace mk::desktop {

DesktopSound::DesktopSound(const SoundSettings& settings, const Clock& clock) {
  if (!settings.silent) {
    std::vector<std::string> folders;
    for (const auto& f : settings.folders) folders.push_back(f.string());
    auto engine = std::make_unique<SamplerSound>(SamplerSettings{}, SampleLocator(folders).source());
    auto output = std::make_unique<SdlAudioOutput>();
    std::string error;
    if (output->open(*engine, {}, &error)) {
      engine_ = std::move(engine);
      output_ = std::move(output);
      description_ = "sampler on the audio device, " + std::to_string(output_->rate()) + " Hz, " +
                     std::to_string(output_->buffer_frames()) + " frames a buffer";
      return;
    }
    description_ = "silent (" + error + ")";
  } else {
    description_ = "silent";
  }
  // Without a device nothing would end the engine's one-shot sounds: the
  // stand-in keeps their state against the clock instead.
  silent_ = std::make_unique<headless::HeadlessSound>(clock);
}

DesktopSound::~DesktopSound() {
  if (output_) output_->close();  // before the engine goes
}

Sound& DesktopSound::sound() {
  if (engine_) return *engine_;
  return *silent_;
}

void DesktopSound::update() {
  if (engine_) engine_->update();
  // The stand-in logs every call; nobody reads the log here.
  if (silent_) silent_->take_log();
}

}  // namespace mk::desktop
