#include "soundbank/bowed_string.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "soundbank/biquad.h"

namespace mk {

namespace {

constexpr double kAttack = 0.1;    // seconds for the bow to take the string
constexpr double kRelease = 0.12;
constexpr double kTopHz = 10000;   // partials above this are not made
constexpr int kControl = 32;       // frames between updates of the bow's state

// The player's hand and bow, as functions of the time since the note began.
// Every movement repeats after `cycle` seconds (a whole number of the
// note's periods), so that a loop of that length is seamless.
struct Bow {
  double cycle;

  // The vibrato: about 5.5 a second, a whole number of them a cycle, eight
  // cents deep, coming in after 200 ms as a player's does; over it a slow
  // wander of the finger of two cents.
  double cents(double t) const {
    const double rate = std::max(1.0, std::round(5.5 * cycle)) / cycle;
    const double in = std::clamp((t - 0.2) / 0.35, 0.0, 1.0);
    const double depth = 8 * in * in * (3 - 2 * in);
    return depth * std::sin(2 * M_PI * rate * t) + 2 * std::sin(2 * M_PI * t / cycle + 1.3);
  }
  // Where the bow crosses the string, a fraction of its length from the
  // bridge: it wanders between about 1/10 and 1/6.
  double position(double t) const {
    return 0.128 + 0.022 * std::sin(2 * M_PI * t / cycle + 0.4) +
           0.012 * std::sin(4 * M_PI * t / cycle + 2.1);
  }
  // The bow's pressure against its mean: more pressure, more upper
  // partials and a little more level.
  double pressure(double t) const {
    return 0.12 * std::sin(6 * M_PI * t / cycle + 0.9) + 0.08 * std::sin(2 * M_PI * t / cycle + 2.6);
  }
};

// Partial k's amplitude (amp[k], 1 <= k < amp.size()) of the string's
// motion with the bow at `beta` pressing by `press`, and their power.
void partials_at(double beta, double press, std::vector<double>* amp, double* power) {
  constexpr double kWidth = 0.012;  // the hair's width, a fraction of the string
  *power = 0;
  for (size_t k = 1; k < amp->size(); ++k) {
    double comb = 0;
    for (double b : {beta - kWidth, beta, beta + kWidth}) comb += std::fabs(std::sin(M_PI * k * b));
    const double a = comb / 3 / static_cast<double>(k) * std::pow(static_cast<double>(k), 0.3 * press);
    (*amp)[k] = a;
    *power += a * a;
  }
}

double noise(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return (static_cast<double>(seed >> 8) / (1u << 24)) * 2 - 1;
}

}  // namespace

double bow_cycle(double hz) { return hz > 0 ? std::max(1.0, std::round(1.1 * hz)) / hz : 1.1; }

bool render_bowed(const RenderJob& job, int rate, double seconds, double detune_cents,
                  std::vector<float>* stereo) {
  if (!stereo || rate <= 0 || seconds <= 0) return false;
  const int64_t total = static_cast<int64_t>(std::llround(seconds * rate));
  std::vector<double> string(static_cast<size_t>(total), 0.0);
  uint32_t seed = 0x2545f491u;
  for (const auto& n : job.notes) {
    const double note_hz = 440.0 * std::pow(2.0, (n.key - 69) / 12.0);
    const double hz = note_hz * std::pow(2.0, detune_cents / 1200);
    const Bow bow{job.pattern > 0 ? job.pattern : bow_cycle(note_hz)};
    const double level = std::clamp(n.velocity, 1, 127) / 127.0;
    const int64_t from = static_cast<int64_t>(std::llround(n.time * rate));
    const int64_t to = std::min(total, from + static_cast<int64_t>(std::llround((n.length + kRelease) * rate)));
    const int partials = std::max(1, static_cast<int>(kTopHz / hz));
    std::vector<double> amp(static_cast<size_t>(partials) + 1, 0.0);
    double steady = 0;
    partials_at(bow.position(0), 0, &amp, &steady);
    double phase = 0, noise_lp = 0, noise_hp = 0;
    for (int64_t t = from; t < to; ++t) {
      const double s = static_cast<double>(t - from) / rate;
      if ((t - from) % kControl == 0) {
        // The Helmholtz motion's partials, 1/k, times the comb of where
        // the bow sits, taken over the width of its hair so that no
        // partial vanishes outright; brighter as it presses harder. The
        // player keeps the level as the bow moves: the partials' power
        // stays that of the bow at its mean place, whatever the comb does.
        const double press = bow.pressure(s);
        double power = 0;
        partials_at(bow.position(s), press, &amp, &power);
        const double keep = std::sqrt(steady / power) * (1 + 0.2 * press);
        for (double& a : amp) a *= keep;
      }
      double env = std::min(1.0, s / kAttack);
      env = env * env * (3 - 2 * env);
      const double left = n.length - s;
      if (left < 0) env *= std::max(0.0, 1 + left / kRelease);
      phase += 2 * M_PI * hz * std::pow(2.0, bow.cents(s) / 1200) / rate;
      if (phase > 2 * M_PI) phase -= 2 * M_PI;
      // sin(k x) by the recurrence sin(k x) = 2 cos(x) sin((k-1) x) - sin((k-2) x).
      const double c2 = 2 * std::cos(phase);
      double s1 = std::sin(phase), s0 = 0, v = 0;
      for (int k = 1; k <= partials; ++k) {
        v += amp[static_cast<size_t>(k)] * s1;
        const double next = c2 * s1 - s0;
        s0 = s1;
        s1 = next;
      }
      // Bow hair on the string: noise above a few hundred hertz, loudest as
      // the string slips under the bow once a period, and strongest while
      // the bow takes the string.
      const double white = noise(seed);
      noise_lp += 0.35 * (white - noise_lp);
      noise_hp += 0.02 * (noise_lp - noise_hp);
      const double slip = 0.35 + 0.65 * std::pow(0.5 + 0.5 * std::cos(phase), 4);
      const double scratch = 0.11 + 0.35 * std::exp(-s / 0.03);
      string[static_cast<size_t>(t)] += level * env * (v + scratch * slip * (noise_lp - noise_hp));
    }
  }
  // The skin top and the small body: nasal peaks, no bass, a dull top.
  std::vector<Biquad> body = {Biquad::high_pass(380, rate), Biquad::high_pass(380, rate),
                              Biquad::peaking(620, 7, 3, rate), Biquad::peaking(1350, 9, 2.5, rate),
                              Biquad::peaking(2700, 5, 3, rate), Biquad::low_pass(3800, rate)};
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
