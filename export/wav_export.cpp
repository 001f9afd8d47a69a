#include "export/wav_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/sample_locator.h"
#include "audio/sampler_sound.h"
#include "core/key_pitch.h"
#include "core/keyboard.h"
#include "export/export_file.h"
#include "export/offline_song.h"
#include "export/wav_file.h"
#include "instruments/modifiers.h"
#include "performance/player.h"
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
// A WAV header with its extensible format chunk, with room to spare.
constexpr std::uintmax_t kWavHeaderBytes = 4096;
constexpr std::uintmax_t kBytesPerFrame = 2 * sizeof(float);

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

std::string duration_text(double ms) {
  const long s = static_cast<long>(std::min(ms / 1000, 1e12));
  char text[64];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

}  // namespace

bool export_wav(const fs::path& song, const fs::path& out, const WavExportSettings& settings,
                std::string& error, const std::function<void(double)>& progress) {
  const int rate = std::max(8000, settings.rate);
  SamplerSettings ss;
  ss.rate = rate;
  ss.master = settings.master;
  SamplerSound sampler(ss, SampleLocator(settings.sound_folders).source());
  SampleClock clock(rate);
  OfflineSong s(settings.app_files, &sampler, &clock);
  if (!s.open(song, error)) return false;
  if (s.end_ms() > kMaxExportMs) {
    error = song.string() + " lasts " + duration_text(s.end_ms()) + ": an export is at most " +
            duration_text(kMaxExportMs) + " long";
    return false;
  }
  App& app = s.app();
  if (app.sadaa == kUnsetRelease) app.sadaa = kMainScreenRelease;
  // Every sound the song plays is asked for by now (the rhythm's too); wait
  // for them, so that each starts on its sample.
  if (app.ekaaa != -1) rhythm_sound(app, app.ekaaa);
  if (!sampler.wait_loaded(settings.load_timeout_ms)) {
    error = "the instrument sounds did not load in time";
    return false;
  }

  auto frame_of = [&](double ms) { return static_cast<int64_t>(std::llround(ms * rate / 1000.0)); };
  const int64_t end_frame = frame_of(s.end_ms());
  const int64_t total = end_frame + frame_of(kMaxTailMs);
  const fs::path folder = out.has_parent_path() ? out.parent_path() : fs::path(".");
  remove_dead_exports(folder);
  if (!room_for(out, kWavHeaderBytes + static_cast<std::uintmax_t>(total) * kBytesPerFrame, error))
    return false;
  ExportFile file(out);
  if (!file.ok()) {
    error = "cannot write " + out.string();
    return false;
  }
  WavFileWriter wav(file.fd(), rate);
  if (!wav.ok()) {
    error = "cannot write " + out.string();
    return false;
  }

  std::vector<float> buffer(2 * static_cast<size_t>(kChunkFrames));
  double told = -1;
  // The output comes the limiter's look-ahead late: its first frames are
  // dropped and as many are mixed after the end, so that every note starts
  // at its time in the file.
  const int late = sampler.latency_frames();
  int64_t written = -late;
  auto mix_frames = [&](int n) {
    sampler.mix(buffer.data(), n);
    const int skip = static_cast<int>(std::clamp<int64_t>(-written, 0, n));
    wav.write(buffer.data() + 2 * skip, n - skip);
    written += n;
  };
  auto mix_to = [&](int64_t frame) {
    while (clock.frames < frame) {
      int n = static_cast<int>(std::min<int64_t>(kChunkFrames, frame - clock.frames));
      mix_frames(n);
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
  // hearing (a looping voice faded to 0 plays on, silent). A note started
  // at the very end is mixed at least once.
  for (float peak = 1; clock.frames < total && peak >= kSilence;) {
    mix_to(std::min(total, clock.frames + kChunkFrames));
    if (sampler.active_voices() == 0) break;
    peak = 0;
    for (float x : buffer) peak = std::max(peak, std::abs(x));
  }
  if (late > 0) mix_frames(late);
  if (!wav.finish(db_to_gain(settings.master.ceiling_dbtp)) || !file.commit()) {
    error = "cannot write " + out.string();
    return false;
  }
  if (progress) progress(1.0);
  return true;
}

}  // namespace mk
