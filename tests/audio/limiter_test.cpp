// The master stage: a signal under the ceiling passes at the master gain,
// only delayed; whatever comes in, nothing leaves above the ceiling, between
// the samples included; the gain comes back after a loud passage; and the
// whole engine's output of a big chord stays under full scale.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/limiter.h"
#include "audio/sampler_sound.h"
#include "audio/true_peak.h"

namespace mk {
namespace {

constexpr int kRate = 48000;

std::vector<float> stereo_sine(double hz, double amplitude, double phase, int frames) {
  std::vector<float> v(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    float x = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / kRate + phase));
    v[2 * static_cast<size_t>(i)] = x;
    v[2 * static_cast<size_t>(i) + 1] = x;
  }
  return v;
}

// Through the limiter in blocks of `block` frames, with silence after it
// for the delay to give back its last frames.
std::vector<float> limit(std::vector<float> v, int block = 256) {
  v.resize(v.size() + 2 * 256, 0.0f);
  Limiter lim(MasterSettings{}, kRate);
  const int frames = static_cast<int>(v.size() / 2);
  for (int done = 0; done < frames; done += block) lim.process(v.data() + 2 * done, std::min(block, frames - done));
  return v;
}

double true_peak(const std::vector<float>& v) {
  TruePeakMeter m;
  m.add(v.data(), static_cast<int64_t>(v.size() / 2));
  m.finish();
  return m.peak();
}

const double kCeiling = db_to_gain(MasterSettings{}.ceiling_dbtp);
const double kMaster = db_to_gain(MasterSettings{}.gain_db);

TEST(Limiter, UnderTheCeilingOnlyTheMasterGainAndTheDelay) {
  Limiter lim(MasterSettings{}, kRate);
  EXPECT_EQ(lim.latency(), 48);  // 1 ms
  auto in = stereo_sine(440, 0.6, 0, kRate);
  auto out = limit(in, 97);
  for (size_t i = 2 * 48; i < in.size(); ++i)
    ASSERT_FLOAT_EQ(out[i], static_cast<float>(in[i - 2 * 48] * kMaster)) << i;
}

TEST(Limiter, NothingLeavesAboveTheCeiling) {
  struct Case {
    const char* what;
    std::vector<float> signal;
  };
  std::vector<Case> cases;
  // A chord twenty times a single note's level.
  std::vector<float> chord(2 * kRate, 0.0f);
  for (int n = 0; n < 20; ++n) {
    auto s = stereo_sine(110 * std::pow(2.0, n / 7.0), 0.5, n, kRate);
    for (size_t i = 0; i < chord.size(); ++i) chord[i] += s[i];
  }
  cases.push_back({"chord", chord});
  // A click out of silence: the look-ahead sees it coming.
  std::vector<float> click(2 * 4800, 0.0f);
  click[2 * 2400] = click[2 * 2400 + 1] = 4.0f;
  cases.push_back({"click", click});
  // A quarter of the rate at 45 degrees: every sample at 0.707 of the peak,
  // under the ceiling, while the wave between them reaches 1.
  cases.push_back({"between samples", stereo_sine(kRate / 4.0, 1.0, M_PI / 4, kRate)});
  // A full-scale square wave switching on at once.
  std::vector<float> square(2 * kRate, 0.0f);
  for (int i = kRate / 2; i < kRate; ++i) square[2 * i] = square[2 * i + 1] = (i / 50) % 2 ? 1.5f : -1.5f;
  cases.push_back({"square", square});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(true_peak(c.signal) * kMaster, kCeiling);
    auto out = limit(c.signal);
    float sample_peak = 0;
    for (float x : out) sample_peak = std::max(sample_peak, std::abs(x));
    EXPECT_LE(sample_peak, kCeiling * 1.0001);
    EXPECT_LE(true_peak(out), kCeiling * 1.0001);
  }
}

TEST(Limiter, GainComesBackAfterALoudPassage) {
  // Loud for half a second, then a quiet tone: a second later the quiet
  // tone is at the master gain again.
  auto v = stereo_sine(220, 4.0, 0, kRate / 2);
  auto quiet = stereo_sine(220, 0.2, 0, 2 * kRate);
  v.insert(v.end(), quiet.begin(), quiet.end());
  Limiter lim(MasterSettings{}, kRate);
  lim.process(v.data(), kRate / 2);
  EXPECT_LT(lim.gain(), 0.3f);
  lim.process(v.data() + kRate, 2 * kRate);
  EXPECT_EQ(lim.gain(), 1.0f);
}

TEST(Limiter, TheEngineOutputOfABigChordNeverReachesFullScale) {
  SamplerSound sound;  // the live engine's own settings
  EXPECT_EQ(sound.latency_frames(), 48);
  for (int n = 0; n < 30; ++n) {
    SoundId id = sound.sound("n" + std::to_string(n));
    Sample s;
    auto v = stereo_sine(110 * std::pow(2.0, n / 5.0), 0.6, 0, kRate);
    for (size_t i = 0; i < v.size(); i += 2) s.data.push_back(v[i]);
    sound.set_sample(id, std::move(s));
    sound.play(id, true);
  }
  std::vector<float> out(2 * 512);
  float peak = 0;
  for (int b = 0; b < 200; ++b) {
    sound.mix(out.data(), 512);
    for (float x : out) peak = std::max(peak, std::abs(x));
  }
  EXPECT_GT(peak, 0.8f);
  EXPECT_LE(peak, kCeiling * 1.0001);
}

}  // namespace
}  // namespace mk
