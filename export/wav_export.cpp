#include "export/wav_export.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "core/key_pitch.h"
#include "core/keyboard.h"
#include "export/offline_song.h"
#include "instruments/modifiers.h"
#include "performance/player.h"
#include "platform/audio/sample_locator.h"
#include "platform/audio/sampler_sound.h"
#include "rhythm/rhythm_catalogue.h"
#include "rhythm/rhythm_playback.h"

namespace mk {

namespace fs = std::filesystem;

namespace {

constexpr int kChunkFrames = 4096;  // frames mixed at a time between events
// -100 dBFS: below 24-bit resolution's useful range and any listening level.
constexpr float kSilence = 1e-5f;
// The release button turns a song's release time of 1 into 1500 when the
// main screen opens, where the song plays.
constexpr double kUnsetRelease = 1, kMainScreenRelease = 1500;

// The offline clock: the samples mixed so far.
class SampleClock : public Clock {
 public:
  explicit SampleClock(int rate) : rate_(rate) {}
  double now_ms() const override { return static_cast<double>(frames) * 1000.0 / rate_; }
  DateTime date() const override { return {}; }
  int64_t frames = 0;

 private:
  int rate_;
};

class WavWriter {
 public:
  WavWriter(const fs::path& path, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file_ = sf_open(path.string().c_str(), SFM_WRITE, &info);
  }
  ~WavWriter() { close(); }
  bool ok() const { return file_ != nullptr && !failed_; }
  void write(const float* stereo, int frames) {
    if (!file_ || failed_) return;
    if (sf_writef_float(file_, stereo, frames) != frames) failed_ = true;
  }
  bool close() {
    if (!file_) return false;
    bool good = sf_close(file_) == 0 && !failed_;
    file_ = nullptr;
    return good;
  }

 private:
  SNDFILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace

bool export_wav(const fs::path& song, const fs::path& out, const WavExportSettings& settings,
                std::string& error, const std::function<void(double)>& progress) {
  const int rate = std::max(8000, settings.rate);
  SamplerSettings ss;
  ss.rate = rate;
  SamplerSound sampler(ss, SampleLocator(settings.sound_folders).source());
  SampleClock clock(rate);
  OfflineSong s(settings.app_files, &sampler, &clock);
  if (!s.open(song, error)) return false;
  App& app = s.app();
  if (app.sadaa == kUnsetRelease) app.sadaa = kMainScreenRelease;
  // Every sound the song plays is asked for by now (the rhythm's too); wait
  // for them, so that each starts on its sample.
  if (app.ekaaa != -1) rhythm_sound(app, app.ekaaa);
  if (!sampler.wait_loaded(settings.load_timeout_ms)) {
    error = "the instrument sounds did not load in time";
    return false;
  }

  fs::path temp = out;
  temp += ".part" + std::to_string(std::random_device{}());
  WavWriter wav(temp, rate);
  if (!wav.ok()) {
    error = "cannot write " + out.string();
    return false;
  }
  std::vector<float> buffer(2 * static_cast<size_t>(kChunkFrames));
  auto frame_of = [&](double ms) { return static_cast<int64_t>(std::llround(ms * rate / 1000.0)); };
  const int64_t end_frame = frame_of(s.length_ms());
  const int64_t total = end_frame + frame_of(kMaxTailMs);
  double told = -1;
  auto mix_to = [&](int64_t frame) {
    while (clock.frames < frame) {
      int n = static_cast<int>(std::min<int64_t>(kChunkFrames, frame - clock.frames));
      sampler.mix(buffer.data(), n);
      wav.write(buffer.data(), n);
      clock.frames += n;
      double p = std::min(1.0, static_cast<double>(clock.frames) / static_cast<double>(std::max<int64_t>(1, end_frame)));
      if (progress && p - told >= 0.01) {
        told = p;
        progress(p * 0.99);
      }
    }
  };

  // The rhythm starts at its recorded offset, as the player arms it.
  const bool rhythm = app.ekaaa != -1 && app.stekaaa > 0;
  const double rhythm_ms = app.stekaaa;
  bool rhythm_started = false;
  for (const GridEvent& e : s.events()) {
    if (rhythm && !rhythm_started && rhythm_ms <= e.time_ms) {
      mix_to(frame_of(rhythm_ms));
      start_rhythm_sound(app);
      rhythm_started = true;
    }
    mix_to(frame_of(e.time_ms));
    if (e.press) {
      note_on(app, e.key);
      app.KeySub[e.key] = 2;
      // The pitch-bend control at rest drives the note's voices.
      const double pitch = note_pitch(app, app.pitch_, 0);
      for (SoundId id : {app.snd_, app.snd__})
        if (id != kNoSound) sampler.set_pitch(id, pitch);
    } else {
      note_off(app, e.key, app.sadaa);
      app.KeySub[e.key] = 0;
    }
  }
  if (rhythm && !rhythm_started && rhythm_ms <= s.length_ms()) {
    mix_to(frame_of(rhythm_ms));
    start_rhythm_sound(app);
  }
  mix_to(end_frame);
  // The end of the performance, as the player ends it.
  stop_key(app);
  stop_rhythm_sound(app);
  sampler.update();
  // The ring-out, until every voice has ended or the sound is below
  // hearing (a looping voice faded to 0 plays on, silent).
  while (clock.frames < total && sampler.active_voices() > 0) {
    mix_to(std::min(total, clock.frames + kChunkFrames));
    float peak = 0;
    for (float x : buffer) peak = std::max(peak, std::abs(x));
    if (peak < kSilence) break;
  }
  if (!wav.close()) {
    std::error_code ec;
    fs::remove(temp, ec);
    error = "cannot write " + out.string();
    return false;
  }
  std::error_code ec;
  fs::rename(temp, out, ec);
  if (ec) {
    fs::remove(temp, ec);
    error = "cannot write " + out.string();
    return false;
  }
  if (progress) progress(1.0);
  return true;
}

}  // namespace mk
