#include "soundbank/bowed_string.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "soundbank/biquad.h"

namespace mk {

namespace {

constexpr double kBowAt = 1.0 / 7;   // bow position, a fraction of the string
constexpr double kAttack = 0.08;     // seconds for the bow to take the string
constexpr double kRelease = 0.12;

}  // namespace

bool render_bowed(const RenderJob& job, int rate, double seconds, double detune_cents,
                  std::vector<float>* stereo) {
  if (!stereo || rate <= 0 || seconds <= 0) return false;
  const int64_t total = static_cast<int64_t>(std::llround(seconds * rate));
  std::vector<double> string(static_cast<size_t>(total), 0.0);
  uint32_t seed = 0x2545f491u;
  for (const auto& n : job.notes) {
    const double hz = 440.0 * std::pow(2.0, (n.key - 69) / 12.0 + detune_cents / 1200);
    const double level = std::clamp(n.velocity, 1, 127) / 127.0;
    const int64_t from = static_cast<int64_t>(std::llround(n.time * rate));
    const int64_t to = std::min(total, from + static_cast<int64_t>(std::llround((n.length + kRelease) * rate)));
    // Partials of the Helmholtz motion: 1/k, times the bow position's comb.
    std::vector<double> amp;
    for (int k = 1; k * hz < 0.45 * rate; ++k)
      amp.push_back(std::fabs(std::sin(M_PI * k * kBowAt)) / (k * std::sin(M_PI * kBowAt)));
    const double w = 2 * M_PI * hz / rate;
    double noise_lp = 0;
    for (int64_t t = from; t < to; ++t) {
      const double s = static_cast<double>(t - from) / rate;
      double env = std::min(1.0, s / kAttack);
      env = env * env * (3 - 2 * env);
      const double left = n.length - s;
      if (left < 0) env *= std::max(0.0, 1 + left / kRelease);
      // sin(k x) by the recurrence sin(k x) = 2 cos(x) sin((k-1) x) - sin((k-2) x).
      const double phase = w * static_cast<double>(t - from);
      const double c2 = 2 * std::cos(phase);
      double s1 = std::sin(phase), s0 = 0, v = 0;
      for (double a : amp) {
        v += a * s1;
        const double next = c2 * s1 - s0;
        s0 = s1;
        s1 = next;
      }
      // Bow hair: noise, strongest while the bow takes the string.
      seed = seed * 1664525u + 1013904223u;
      noise_lp += 0.3 * ((static_cast<double>(seed >> 8) / (1u << 24)) * 2 - 1 - noise_lp);
      const double scratch = 0.02 + 0.25 * std::exp(-s / 0.03);
      string[static_cast<size_t>(t)] += level * env * (v + scratch * noise_lp);
    }
  }
  // The skin top and the small body: nasal peaks, no bass, a dull top.
  std::vector<Biquad> body = {Biquad::high_pass(380, rate), Biquad::high_pass(380, rate),
                              Biquad::peaking(620, 7, 3, rate), Biquad::peaking(1350, 9, 2.5, rate),
                              Biquad::peaking(2700, 5, 3, rate), Biquad::low_pass(5200, rate)};
  stereo->assign(static_cast<size_t>(2 * total), 0.0f);
  for (int64_t t = 0; t < total; ++t) {
    double y = string[static_cast<size_t>(t)];
    for (Biquad& f : body) y = f.run(y);
    const float out = static_cast<float>(0.05 * y);
    (*stereo)[static_cast<size_t>(2 * t)] = out;
    (*stereo)[static_cast<size_t>(2 * t + 1)] = out;
  }
  return true;
}

}  // namespace mk
