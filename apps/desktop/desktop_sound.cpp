/*
 * Picks the sound engine once, in the constructor, and keeps it for the object's life. When the
 * audio device opens, the sampler and its output are kept, and a bank render may start in the
 * background; update() watches for its end and then reloads the missing sounds. Otherwise a
 * headless sound stands in. Exactly one of engine_ and silent_ is set, which sound() relies on.
 * Builds without MK_HAVE_SOUNDBANK render nothing and report the progress as complete.
 */
#include "apps/desktop/desktop_sound.h"

#include "audio/sample_locator.h"
#include "audio/sampler_sound.h"
#include "platform/sdl/audio_output.h"
#include "platform/headless/sound.h"

#ifdef MK_HAVE_SOUNDBANK
#include <chrono>
#include <thread>

#include "rhythm/bank_rhythms.h"
#include "soundbank/bank_builder.h"
#include "soundbank/rhythm_bank.h"
#endif

namespace mk::desktop {

DesktopSound::DesktopSound(const SoundSettings& settings, const Clock& clock) {
  if (!settings.silent) {
    std::vector<std::string> folders;
    // The order is the search order, and an empty path is left out.
    for (const auto* f : {&settings.user_sounds, &settings.bank_cache, &settings.shipped})
      if (!f->empty()) folders.push_back(f->string());
    // Held in locals until the device opens, so engine_ and output_ are set together or not at
    // all; on failure the output goes before the engine it was given.
    auto engine = std::make_unique<SamplerSound>(SamplerSettings{}, SampleLocator(folders).source());
    auto output = std::make_unique<SdlAudioOutput>();
    std::string error;
    AudioOutputSettings as;
    as.buffer_frames = settings.buffer_frames;
    if (output->open(*engine, as, &error)) {
      engine_ = std::move(engine);
      output_ = std::move(output);
      // These are the rate and buffer the output reports, which may differ from those asked for.
      description_ = "sampler on the audio device, " + std::to_string(output_->rate()) + " Hz, " +
                     std::to_string(output_->buffer_frames()) + " frames a buffer";
#ifdef MK_HAVE_SOUNDBANK
      if (settings.render_bank && !settings.bank_cache.empty()) {
        BankSettings bs;
        bs.cache_dir = settings.bank_cache.string();
        bs.rate = engine_->rate();
        bank_ = std::make_unique<BankBuilder>(bs, full_bank_jobs(bank_rhythms()));
        // A build may ship the rendered bank among its files.
        BankSettings shipped = bs;
        shipped.cache_dir = settings.shipped.string();
        // This builder is made just to ask whether the shipped render is current; it is not
        // started.
        bool ships_bank = !settings.shipped.empty() && BankBuilder(shipped, full_bank_jobs(bank_rhythms())).up_to_date();
        if (ships_bank || bank_->up_to_date()) {
          // Without a builder, rendering() is false and render_progress() is 1.0.
          bank_.reset();
        } else {
          bank_->start();
          description_ += "; rendering the sound bank into " + bs.cache_dir;
        }
      }
#endif
      return;
    }
    description_ = "silent, no audio device could be opened (" + error + ")";
  } else {
    description_ = "silent";
  }
  // Without a device nothing would end the engine's one-shot sounds: the
  // stand-in keeps their state against the clock instead.
  silent_ = std::make_unique<headless::HeadlessSound>(clock);
}

DesktopSound::~DesktopSound() {
  bank_.reset();                  // stops a render in progress
  if (output_) output_->close();  // before the engine goes
}

bool DesktopSound::rendering() const {
#ifdef MK_HAVE_SOUNDBANK
  return bank_ && !bank_->done();
#else
  return false;
#endif
}

double DesktopSound::render_progress() const {
#ifdef MK_HAVE_SOUNDBANK
  return bank_ ? bank_->progress() : 1.0;
#else
  return 1.0;
#endif
}

bool DesktopSound::render_bank(const std::filesystem::path& cache,
                               const std::function<void(double)>& progress, std::string& error) {
#ifdef MK_HAVE_SOUNDBANK
  BankSettings bs;
  bs.cache_dir = cache.string();
  BankBuilder bank(bs, full_bank_jobs(bank_rhythms()));
  if (bank.up_to_date()) return true;
  bank.start();
  // Blocks the caller and asks about ten times a second; the final 1.0 is told after a failed
  // render too.
  while (!bank.done()) {
    if (progress) progress(bank.progress());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (progress) progress(1.0);
  if (bank.failed()) error = bank.error();
  return !bank.failed();
#else
  (void)cache;
  (void)progress;
  error = "this build has no sound bank renderer";
  return false;
#endif
}

Sound& DesktopSound::sound() {
  if (engine_) return *engine_;
  return *silent_;
}

void DesktopSound::update() {
  if (engine_) engine_->update();
#ifdef MK_HAVE_SOUNDBANK
  // The bank's sounds load once it is complete; names asked for before got
  // silence until then.
  if (bank_ && !bank_loaded_ && bank_->done()) {
    // The flag makes this happen once; the reload is also done after a failed render.
    bank_loaded_ = true;
    if (log) log(bank_->failed() ? "the sound bank failed: " + bank_->error() : "sound bank rendered");
    if (engine_) engine_->reload_missing();
  }
#endif
  // The stand-in logs every call; nobody reads the log here.
  if (silent_) silent_->take_log();
}

}  // namespace mk::desktop
