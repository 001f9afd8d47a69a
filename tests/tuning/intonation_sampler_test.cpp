// A lowered key played through the real sampler sits at its system's cents:
// the whole app runs with the sampler as its sound, every key's sample a
// 440 Hz sine, and the mixed output's frequency is measured two ways.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/key_pitch.h"
#include "core/keyboard.h"
#include "audio/sampler_sound.h"
#include "platform/runtime.h"
#include "tests/support/app_fixture.h"
#include "tests/tuning/system_definitions.h"
#include "tuning/intonation_choice.h"
#include "tuning/tuning.h"
#include "tuning/tuning_systems.h"

namespace mk {
namespace {

constexpr int kRate = 48000;
constexpr double kSine = 440;

// Two seconds of a 440 Hz sine (a whole number of cycles) for every key of
// the Piano; every other sound (rhythms, previews) is silent.
bool sine_source(const std::string& name, int rate, Sample* out) {
  if (name.rfind("Piano", 0) != 0) return false;
  out->channels = 1;
  out->data.resize(static_cast<size_t>(2 * rate));
  for (size_t i = 0; i < out->data.size(); ++i)
    out->data[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * kSine * static_cast<double>(i) / rate));
  return true;
}

// Frequency from the upward zero crossings, each placed by linear
// interpolation between its two samples.
double by_crossings(const std::vector<float>& x) {
  double first = -1, last = -1;
  int n = 0;
  for (size_t i = 1; i < x.size(); ++i)
    if (x[i - 1] < 0 && x[i] >= 0) {
      const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0) first = t;
      last = t;
      ++n;
    }
  return n > 1 ? (n - 1) * kRate / (last - first) : 0;
}

// Frequency of the largest peak of the Hann-windowed spectrum near `guess`,
// found by a narrowing search on the magnitude of a single-bin DFT.
double by_spectrum(const std::vector<float>& x, double guess) {
  auto magnitude = [&](double f) {
    double re = 0, im = 0;
    const double n = static_cast<double>(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n);
      const double a = 2 * std::numbers::pi * f * static_cast<double>(i) / kRate;
      re += w * x[i] * std::cos(a);
      im -= w * x[i] * std::sin(a);
    }
    return re * re + im * im;
  };
  double lo = guess * std::exp2(-60 / 1200.0), hi = guess * std::exp2(60 / 1200.0);
  for (int i = 0; i < 60; ++i) {
    const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
    (magnitude(a) < magnitude(b) ? lo : hi) = (magnitude(a) < magnitude(b) ? a : b);
  }
  return (lo + hi) / 2;
}

class SamplerIntonation : public ::testing::Test {
 protected:
  SamplerIntonation()
      : host_(dir_.path() / "storage", test::test_assets()),
        sampler_(SamplerSettings{}, sine_source),
        platform_{host_.input, host_.draw,     sampler_,       host_.clock, host_.storage,
                  host_.net,   host_.dialogs, host_.device,   host_.recorder, host_.share, {}, {}},
        runtime_(platform_),
        app_(platform_, runtime_) {}

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      host_.clock.advance(1000.0 / runtime_.frame_rate());
      runtime_.run_frame();
    }
  }

  // Plays key k with a finger and gives 0.5 s of the mix, after the start.
  std::vector<float> play(int k, float x, float y) {
    host_.input.down(0, x, y);
    frames(1);
    EXPECT_TRUE(sampler_.wait_loaded(5000));
    std::vector<float> buf(2 * 4096);
    sampler_.mix(buf.data(), 4096);  // the start and its pitch glide
    std::vector<float> left;
    for (int done = 0; done < kRate / 2; done += 512) {
      sampler_.mix(buf.data(), 512);
      for (int i = 0; i < 512; ++i) left.push_back(buf[static_cast<size_t>(2 * i)]);
    }
    host_.input.up(0);
    frames(1);
    sampler_.stop(app_.InstroName[static_cast<size_t>(k)]);
    sampler_.mix(buf.data(), 4096);
    return left;
  }

  test::TempDir dir_;
  headless::HeadlessHost host_;
  SamplerSound sampler_;
  Platform platform_;
  Runtime runtime_;
  App app_;
};

TEST_F(SamplerIntonation, ALoweredKeySoundsAtItsSystemsCents) {
  app_.start();
  for (int i = 0; i < 600 && app_.screen() != screens::intro; ++i) frames(1);
  app_.goto_screen(screens::main);
  frames(2);
  ASSERT_EQ(app_.screen(), screens::main);

  const int k = 2;  // E1, the third of Rast on Do
  const float x = 3 + kWhiteKeyWidth * k + 40, y = 650;
  for (const TuningSystem& s : tuning_systems()) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(choose_intonation(app_, s.name), "");
    // The natural E (Ajam on Do), then the lowered one (Rast on Do).
    for (const char* family : {"Ajam", "Rast"}) {
      apply_maqam(app_, family, "Do");
      const bool lowered = app_.keytone[k] == kQuarterTone;
      ASSERT_EQ(lowered, family == std::string("Rast"));
      const test::Expected e = test::defined(s.name, 4);
      const double want = lowered ? e.lowered : e.natural;
      const std::vector<float> out = play(k, x, y);
      const double c1 = test::cents(by_crossings(out) / kSine);
      const double c2 = test::cents(by_spectrum(out, kSine * std::exp2(want / 1200)) / kSine);
      std::printf("%-10s E %-8s want %9.4f cents, crossings %9.4f, spectrum %9.4f\n", s.name,
                  lowered ? "lowered" : "natural", want, c1, c2);
      EXPECT_NEAR(c1, want, 1.0);
      EXPECT_NEAR(c2, want, 1.0);
      EXPECT_NEAR(c1, c2, 0.2) << "the two methods agree";
    }
  }
}

}  // namespace
}  // namespace mk
