// The measures the sound bank is tuned, levelled and tested by, on sounds
// whose answer is known: synthetic tones, stretched and vibrating ones, and
// written files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "audio/sample_file.h"
#include "soundbank/bank_builder.h"
#include "soundbank/level_matching.h"
#include "soundbank/pitch_estimate.h"
#include "soundbank/sound_measure.h"
#include "soundbank/sound_shaping.h"
#include "soundbank/wav_unity_note.h"

namespace fs = std::filesystem;

namespace mk {
namespace {

constexpr int kRate = 48000;

// A tone of `seconds` whose partial k (1..partials) has amplitude amp(k)
// and frequency k * f * stretch(k), its pitch moved by vibrato(t) cents.
std::vector<float> tone(double f, double seconds, const std::function<double(int)>& amp,
                        int partials = 12, const std::function<double(int)>& stretch = nullptr,
                        const std::function<double(double)>& vibrato = nullptr,
                        double decay_db_per_s = 0) {
  std::vector<float> x(static_cast<size_t>(seconds * kRate));
  std::vector<double> phase(static_cast<size_t>(partials) + 1, 0.0);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double fi = f * (vibrato ? std::pow(2.0, vibrato(t) / 1200) : 1.0);
    double v = 0;
    for (int k = 1; k <= partials; ++k) {
      const double fk = k * fi * (stretch ? stretch(k) : 1.0);
      if (fk > 0.45 * kRate) break;
      phase[static_cast<size_t>(k)] += 2 * M_PI * fk / kRate;
      v += amp(k) * std::sin(phase[static_cast<size_t>(k)] + 0.3 * k);
    }
    x[i] = static_cast<float>(0.2 * v * std::pow(10.0, -decay_db_per_s * t / 20));
  }
  return x;
}

struct Reading {
  double period, partials;
};

Reading read(const std::vector<float>& x, double near_hz, double true_hz) {
  return {cents(period_pitch_hz(x.data(), x.size(), kRate, near_hz), true_hz),
          cents(partial_fit_hz(x.data(), x.size(), kRate, near_hz), true_hz)};
}

TEST(PitchMeasure, HarmonicTonesOfEveryKindByBothMethods) {
  struct Kind {
    const char* name;
    std::function<double(int)> amp;
  };
  const Kind kinds[] = {
      {"sine", [](int k) { return k == 1 ? 1.0 : 0.0; }},
      {"sawtooth", [](int k) { return 1.0 / k; }},
      {"odd partials (clarinet)", [](int k) { return k % 2 ? 1.0 / k : 0.02 / k; }},
      {"no fundamental", [](int k) { return k == 1 ? 0.0 : 1.0 / k; }},
  };
  for (const Kind& kind : kinds)
    for (double note : {48.0, 69.0, 84.0})
      for (double off : {0.0, 7.3, -12.0}) {
        const double want = midi_hz(note), f = want * std::pow(2.0, off / 1200);
        Reading r = read(tone(f, 0.5, kind.amp), want, f);
        EXPECT_NEAR(r.period, 0, 0.1) << kind.name << " at note " << note << " " << off;
        EXPECT_NEAR(r.partials, 0, 0.1) << kind.name << " at note " << note << " " << off;
      }
}

TEST(PitchMeasure, AnOctaveSlipShowsAsAnOctave) {
  const double want = midi_hz(60);
  auto saw = [](int k) { return 1.0 / k; };
  EXPECT_NEAR(read(tone(want / 2, 0.5, saw), want, want).period, -1200, 1);
  EXPECT_NEAR(read(tone(want * 2, 0.5, saw), want, want).period, 1200, 1);
}

// A piano-like string: partial k at k f sqrt(1 + B k^2). Both methods hear
// the low partials together, so they agree with each other and sit above
// the first partial.
TEST(PitchMeasure, StretchedPartialsAgreeAndSitAboveTheFirst) {
  const double f = midi_hz(48);
  for (double b : {0.0002, 0.0008}) {
    auto stretch = [b](int k) { return std::sqrt(1 + b * k * k) / std::sqrt(1 + b); };
    Reading r = read(tone(f, 0.5, [](int k) { return 1.0 / k; }, 16, stretch), f, f);
    EXPECT_NEAR(r.period, r.partials, 1.0) << b;
    EXPECT_GT(r.partials, 1.0) << b;
  }
}

// Over whole vibrato cycles both give the centre; a decaying level does not
// pull the period aside.
TEST(PitchMeasure, VibratoAndDecay) {
  const double f = midi_hz(64);
  auto saw = [](int k) { return 1.0 / k; };
  for (double depth : {10.0, 30.0}) {
    auto vibrato = [depth](double t) { return depth * std::sin(2 * M_PI * 5 * t); };
    Reading r = read(tone(f, 1.0, saw, 12, nullptr, vibrato), f, f);
    EXPECT_NEAR(r.period, 0, 0.5) << depth;
    EXPECT_NEAR(r.partials, 0, 0.5) << depth;
  }
  Reading r = read(tone(midi_hz(48), 0.5, saw, 12, nullptr, nullptr, 30), midi_hz(48), midi_hz(48));
  EXPECT_NEAR(r.period, 0, 0.2);
  EXPECT_NEAR(r.partials, 0, 0.2);
}

TEST(PitchMeasure, TooShortOrSilentGivesNothing) {
  std::vector<float> x(100, 0.1f), silence(kRate / 2, 0.0f);
  EXPECT_EQ(period_pitch_hz(x.data(), x.size(), kRate, 220), 0);
  EXPECT_EQ(partial_fit_hz(x.data(), x.size(), kRate, 220), 0);
  EXPECT_EQ(period_pitch_hz(silence.data(), silence.size(), kRate, 220), 0);
  EXPECT_EQ(partial_fit_hz(silence.data(), silence.size(), kRate, 220), 0);
}

// Key sounds with the level jumps of a soundfont's zones come out even, the
// group on its target, nothing clipping.
TEST(LevelMatching, ZoneJumpsAreEvenedOut) {
  std::vector<RenderJob> jobs;
  std::vector<Sample> samples;
  for (int k = 0; k < 25; ++k) {
    RenderJob j;
    j.name = "K" + std::to_string(k);
    j.group = "K";
    j.tune_note = 48 + k;
    j.loudness_db = -23;
    jobs.push_back(j);
    Sample s;
    s.data = tone(midi_hz(j.tune_note), 1.5, [](int p) { return 1.0 / p; });
    scale(&s, std::pow(10.0, (k / 6 % 2 ? -6 : 3) / 20.0));  // zones 9 dB apart
    samples.push_back(std::move(s));
  }
  samples[7].data[100] = 0.9f;  // a click that would clip once raised
  match_levels(jobs, samples);
  double power = 0;
  for (int k = 0; k < 25; ++k) {
    const double db = sound_loudness_db(samples[k]);
    power += std::pow(10.0, db / 10) / 25;
    if (k > 0) {
      EXPECT_NEAR(db, sound_loudness_db(samples[k - 1]), 0.3) << k;
    }
    EXPECT_LE(peak(samples[k]), 0.97f + 1e-6f) << k;
  }
  EXPECT_LT(10 * std::log10(power), -23 + 0.01);
  EXPECT_GT(10 * std::log10(power), -30);
}

// Struck keys of a soundfont whose zones decay at different rates (15 and
// 22 dB a second, six keys each: 14 dB apart at 2 s) come out decaying alike: at 1 s and 2 s
// each within 1.5 dB of its neighbour; their first 200 ms untouched; each
// ending once it is 60 dB down. A modelled instrument keeps its decays.
TEST(LevelMatching, ZoneDecaysComeOnOneLine) {
  for (Synth synth : {Synth::kGeneralMidi, Synth::kPluckedString}) {
    std::vector<RenderJob> jobs;
    std::vector<Sample> samples;
    for (int k = 0; k < 25; ++k) {
      RenderJob j;
      j.name = "K" + std::to_string(k);
      j.group = "K";
      j.synth = synth;
      j.shape = Shape::kRingOut;
      j.tune_note = 48 + k;
      jobs.push_back(j);
      Sample s;
      s.data = tone(midi_hz(j.tune_note), 5, [](int p) { return 1.0 / p; }, 12, nullptr, nullptr,
                    k / 6 % 2 ? 22 : 15);
      samples.push_back(std::move(s));
    }
    const std::vector<Sample> before = samples;
    match_decays(jobs, samples);
    for (int k = 0; k < 25; ++k) {
      const Sample& s = samples[static_cast<size_t>(k)];
      // A model's key is only ended, the rest as it was.
      const size_t same = synth == Synth::kGeneralMidi ? kRate / 5 : s.data.size() - kRate / 20;
      EXPECT_TRUE(std::equal(s.data.begin(), s.data.begin() + static_cast<long>(same),
                             before[static_cast<size_t>(k)].data.begin())) << k;
      EXPECT_EQ(s.data.back(), 0.0f) << k;
      if (k == 0 || synth != Synth::kGeneralMidi) continue;
      const Sample& below = samples[static_cast<size_t>(k - 1)];
      for (double at : {1.0, 2.0})
        EXPECT_LE(std::fabs(decay_db(s, at) - decay_db(below, at)), 1.5) << "key " << k << " at " << at << " s";
    }
    // The slow decay ends where it is 60 dB down: after about 4 s.
    EXPECT_NEAR(static_cast<double>(samples[0].frames()) / kRate, 4.0, 0.3);
  }
}

class UnityNote : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("mk_unity_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(UnityNote, LoopedAndOneShotFilesNameTheirNote) {
  Sample s;
  s.data = tone(midi_hz(62), 0.5, [](int k) { return 1.0 / k; });
  const std::string one_shot = (dir_ / "a.wav").string(), looped = (dir_ / "b.wav").string();
  ASSERT_TRUE(save_sample_file(one_shot, s, kRate));
  s.loop_start = 1000;
  s.loop_end = 20000;
  ASSERT_TRUE(save_sample_file(looped, s, kRate));
  EXPECT_EQ(wav_unity_note(one_shot), -1);
  ASSERT_TRUE(set_wav_unity_note(one_shot, 62));
  ASSERT_TRUE(set_wav_unity_note(looped, 75));
  EXPECT_EQ(wav_unity_note(one_shot), 62);
  EXPECT_EQ(wav_unity_note(looped), 75);
  // The files still read as before, the loop kept.
  Sample a, b;
  ASSERT_TRUE(load_sample_file(one_shot, kRate, &a));
  ASSERT_TRUE(load_sample_file(looped, kRate, &b));
  EXPECT_EQ(a.frames(), s.frames());
  EXPECT_EQ(a.loop_end, 0);
  EXPECT_EQ(b.loop_start, 1000);
  EXPECT_EQ(b.loop_end, 20000);
}

TEST_F(UnityNote, RefusesWhatIsNotAWavFile) {
  const std::string text = (dir_ / "c.wav").string();
  std::ofstream(text) << "not a sound";
  std::string error;
  EXPECT_FALSE(set_wav_unity_note(text, 60, &error));
  EXPECT_NE(error.find("not a WAV file"), std::string::npos);
  EXPECT_FALSE(set_wav_unity_note((dir_ / "missing.wav").string(), 60, &error));
  EXPECT_FALSE(set_wav_unity_note(text, 128, &error));
  EXPECT_EQ(wav_unity_note(text), -1);
}

// A one-shot ends once it has died 60 dB under its peak, with a short fade,
// however long it was rendered; DC is filtered off.
TEST(Shaping, RingOutEndsSixtyDecibelsDownWithoutDc) {
  std::vector<float> x = tone(midi_hz(48), 10, [](int k) { return 1.0 / k; }, 12, nullptr,
                              nullptr, 15);  // 60 dB down after 4 s
  for (float& v : x) v += 0.05f;             // a DC offset
  std::vector<float> stereo;
  for (float v : x) stereo.insert(stereo.end(), {v, v});
  high_pass(&stereo, 2, kRate);
  Sample s = ring_out(stereo, 2, kRate, 10);
  EXPECT_NEAR(static_cast<double>(s.frames()) / kRate, 4.0, 0.25);
  EXPECT_EQ(s.data.back(), 0.0f);
  EXPECT_LT(dc_offset_dbfs(s), -60);
}

}  // namespace
}  // namespace mk
