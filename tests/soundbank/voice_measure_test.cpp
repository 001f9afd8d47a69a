// The measures the modelled voices are judged by, on tones whose answer is
// known: a vibrato of known rate, depth and onset, a known share of noise,
// a partial cut out, a known slope of partials.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "soundbank/pitch_estimate.h"
#include "tools/soundbank/voice_measure.h"

namespace mk {
namespace {

constexpr int kRate = 48000;

struct Tone {
  double hz = 220;
  double seconds = 2.5;
  double vibrato_hz = 0, vibrato_cents = 0, vibrato_from = 0;
  double slope = 1;        // partial k at k^-slope
  int missing = 0;         // a partial left out
  double noise_db = -200;  // white noise, in dB of the harmonics' power
};

std::vector<float> make(const Tone& t) {
  std::vector<float> x(static_cast<size_t>(t.seconds * kRate));
  double phase = 0, power = 0;
  for (int k = 1; k * t.hz < 5000; ++k) power += k == t.missing ? 0 : std::pow(k, -2 * t.slope) / 2;
  const double noise = std::sqrt(power * std::pow(10.0, t.noise_db / 10) * 3 * (kRate / 2.0) / 5000);
  uint32_t seed = 1;
  for (size_t i = 0; i < x.size(); ++i) {
    const double s = static_cast<double>(i) / kRate;
    const double depth = s < t.vibrato_from ? 0 : t.vibrato_cents;
    phase += 2 * M_PI * t.hz * std::pow(2.0, depth * std::sin(2 * M_PI * t.vibrato_hz * s) / 1200) / kRate;
    double v = 0;
    for (int k = 1; k * t.hz < 0.45 * kRate; ++k)
      if (k != t.missing) v += std::pow(k, -t.slope) * std::sin(k * phase);
    seed = seed * 1664525u + 1013904223u;
    v += noise * ((static_cast<double>(seed >> 8) / (1u << 24)) * 2 - 1);
    x[i] = static_cast<float>(0.1 * v);
  }
  return x;
}

TEST(VoiceMeasure, VibratoItsRateDepthAndOnset) {
  Tone t;
  t.vibrato_hz = 5.5, t.vibrato_cents = 8, t.vibrato_from = 0.3;
  const VoiceMeasure m = measure_voice(make(t), kRate, t.hz, true);
  EXPECT_NEAR(m.vibrato_hz, 5.5, 0.1);
  EXPECT_NEAR(m.vibrato_cents, 8, 1);
  EXPECT_NEAR(m.pitch_sd_cents, 8 / std::sqrt(2.0), 1);
  EXPECT_GT(m.vibrato_onset_s, 0.25);
  EXPECT_LT(m.vibrato_onset_s, 0.5);
  // A steady tone has none.
  const VoiceMeasure steady = measure_voice(make(Tone{}), kRate, 220, true);
  EXPECT_EQ(steady.vibrato_hz, 0);
  EXPECT_LT(steady.pitch_sd_cents, 0.1);
  EXPECT_LT(steady.centroid_spread, 0.001);
}

TEST(VoiceMeasure, NoiseGapsAndSlope) {
  struct Case {
    const char* what;
    Tone tone;
    double hnr_db, gap_db;
    int gap_partial;
    double slope;
  };
  Tone noisy, gap, steep;
  noisy.noise_db = -25;
  gap.missing = 7;
  steep.slope = 2;
  steep.hz = 440;
  const Case cases[] = {
      {"a quarter of a percent noise", noisy, 25, 0, 0, -6.0},
      {"partial 7 cut out", gap, 80, 40, 7, NAN},
      {"partials at k^-2", steep, 80, 0, 0, -12.0},
  };
  for (const Case& c : cases) {
    const VoiceMeasure m = measure_voice(make(c.tone), kRate, c.tone.hz, false);
    EXPECT_NEAR(m.hnr_db, c.hnr_db, c.hnr_db < 60 ? 3 : 25) << c.what;
    if (c.gap_partial) {
      EXPECT_EQ(m.deepest_gap_partial, c.gap_partial) << c.what;
      EXPECT_GT(m.deepest_gap_db, c.gap_db) << c.what;
    } else {
      EXPECT_LT(m.deepest_gap_db, 3) << c.what;
    }
    if (!std::isnan(c.slope)) {
      EXPECT_NEAR(m.slope_db_per_octave, c.slope, 1) << c.what;
    }
  }
}

}  // namespace
}  // namespace mk
