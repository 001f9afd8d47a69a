#include "soundbank/plucked_string.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <map>
#include <memory>

namespace mk {

namespace {

struct Voicing {
  int strings;          // per course
  double spread_cents;  // detuning between the strings of a course
  double t60_low;       // decay (seconds) of the lowest notes
  double t60_high;      // and of notes two octaves up
  double damping;       // loop lowpass: 0 bright .. 0.5 dull
  double pluck_at;      // pluck position as a fraction of the string
  double brightness;    // plectrum burst lowpass, 0..1
  double body[3][3];    // resonances: Hz, Q, gain
  double direct;        // string heard directly
  double top_hz;        // the soundboard's gentle roll-off above this
};

const Voicing& voicing(int kind) {
  static const Voicing oud{2, 1.6, 2.6, 1.4, 0.45, 0.14, 0.22,
                           {{118, 6, 0.9}, {262, 5, 0.5}, {540, 4, 0.25}}, 0.55, 2600};
  static const Voicing qanoon{3, 1.2, 3.2, 1.8, 0.4, 0.11, 0.3,
                              {{190, 5, 0.45}, {420, 4, 0.3}, {950, 3, 0.2}}, 0.8, 3800};
  // Metal strings: bright (little loop damping), long ringing, plucked
  // nearer the bridge with a hard plectrum; a small, thin-topped body.
  static const Voicing buzuq{2, 2.4, 5.5, 3.2, 0.12, 0.09, 0.75,
                             {{240, 7, 0.35}, {610, 5, 0.3}, {1500, 3, 0.2}}, 0.9, 6500};
  return kind == kPluckedQanoon ? qanoon : kind == kPluckedBuzuq ? buzuq : oud;
}

// A band-pass resonator (constant peak gain), RBJ form.
struct Resonator {
  double b0 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
  Resonator(double hz, double q, double gain, int rate) {
    double w = 2 * M_PI * hz / rate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b0 = gain * alpha / a0;
    b2 = -gain * alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
  }
  double run(double x) {
    double y = b0 * x + z1;
    z1 = -a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// Second-order Butterworth low-pass, RBJ form.
struct Lowpass {
  double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  Lowpass(double hz, int rate) {
    double w = 2 * M_PI * hz / rate, alpha = std::sin(w) / std::sqrt(2.0), a0 = 1 + alpha;
    b0 = (1 - std::cos(w)) / 2 / a0;
    b1 = (1 - std::cos(w)) / a0;
    b2 = b0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
  }
  double run(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1; x1 = x; y2 = y1; y1 = y;
    return y;
  }
};

struct String {
  std::vector<float> line;
  size_t pos = 0;
  size_t delay = 0;        // integer part of the loop delay
  double c = 0;            // allpass coefficient for the fraction
  double ap_in = 0, ap_out = 0;
  double prev = 0;
  double gain = 1, damping = 0.3;

  String(double hz, int rate, double t60, double damp) : damping(damp) {
    // The loop's delay at the note's frequency must be rate / hz exactly:
    // whole frames, the damping filter's phase delay there, and the
    // allpass's, solved for the allpass by a few corrections.
    const double total = rate / hz, w = 2 * M_PI * hz / rate;
    std::complex<double> z(std::cos(w), -std::sin(w));  // e^-jw
    double lp_delay = -std::arg((1 - damp) + damp * z) / w;
    delay = static_cast<size_t>(std::floor(total - lp_delay - 0.5));
    double d = total - lp_delay - delay;  // 0.5 .. 1.5 at first
    for (int i = 0; i < 4; ++i) {
      c = (1 - d) / (1 + d);
      double ap_delay = -std::arg((c + z) / (1.0 + c * z)) / w;
      d += total - lp_delay - delay - ap_delay;
    }
    c = (1 - d) / (1 + d);
    line.assign(delay, 0.0f);
    gain = std::pow(10.0, -3.0 / (hz * t60));
  }

  double tick(double excite) {
    double x = line[pos];
    double y = c * x + ap_in - c * ap_out;  // fractional delay
    ap_in = x;
    ap_out = y;
    double lp = gain * ((1 - damping) * y + damping * prev);
    prev = y;
    line[pos] = static_cast<float>(lp + excite);
    pos = pos + 1 == line.size() ? 0 : pos + 1;
    return y;
  }

  void damp(double keep) {
    for (float& v : line) v = static_cast<float>(v * keep);
    prev *= keep;
  }
};

struct Course {
  std::vector<String> strings;
  std::vector<float> burst;  // excitation still to feed
  size_t fed = 0;
};

// Plectrum burst: filtered noise under a short window, notched at the
// pluck position; the same seed for every stroke.
std::vector<float> make_burst(double hz, int rate, double velocity, const Voicing& v) {
  size_t n = static_cast<size_t>(std::max(8.0, rate / hz));
  std::vector<float> b(n);
  uint32_t seed = 0x9e3779b9u;
  double lp = 0, lp2 = 0, a = std::clamp(v.brightness * (0.4 + 0.6 * velocity), 0.02, 0.98);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    double noise = (static_cast<double>(seed >> 8) / (1u << 24)) * 2 - 1;
    lp += a * (noise - lp);
    lp2 += a * (lp - lp2);
    double win = std::sin(M_PI * (i + 0.5) / n);
    b[i] = static_cast<float>(lp2 * win / std::sqrt(a));
  }
  size_t at = std::max<size_t>(1, static_cast<size_t>(v.pluck_at * n));
  std::vector<float> out(n + at, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    out[i] += b[i];
    out[i + at] -= b[i];
  }
  for (float& s : out) s = static_cast<float>(s * velocity);
  return out;
}

}  // namespace

bool render_plucked(const RenderJob& job, int rate, double seconds,
                    double detune_cents, std::vector<float>* stereo) {
  if (!stereo || rate <= 0 || seconds <= 0) return false;
  const Voicing& v = voicing(job.programs.empty() ? 0 : job.programs[0]);
  const int64_t total = static_cast<int64_t>(std::llround(seconds * rate));
  std::vector<double> mono(static_cast<size_t>(total), 0.0);

  struct Strike {
    int64_t frame;
    int key;
    double velocity;
  };
  std::vector<Strike> strikes;
  for (const auto& n : job.notes)
    strikes.push_back({static_cast<int64_t>(std::llround(n.time * rate)), n.key,
                       std::clamp(n.velocity, 1, 127) / 127.0});
  std::sort(strikes.begin(), strikes.end(),
            [](const Strike& a, const Strike& b) { return a.frame < b.frame; });

  std::map<int, std::unique_ptr<Course>> courses;
  size_t next = 0;
  for (int64_t t = 0; t < total; ++t) {
    while (next < strikes.size() && strikes[next].frame <= t) {
      const Strike& s = strikes[next++];
      double hz = 440.0 * std::pow(2.0, (s.key - 69) / 12.0 + detune_cents / 1200);
      auto& course = courses[s.key];
      if (!course) {
        course = std::make_unique<Course>();
        double octaves = std::clamp((s.key - 48) / 24.0, 0.0, 1.5);
        double t60 = v.t60_low * std::pow(v.t60_high / v.t60_low, octaves);
        for (int k = 0; k < v.strings; ++k) {
          double off = v.strings == 1 ? 0 : (k - (v.strings - 1) / 2.0) * v.spread_cents;
          course->strings.emplace_back(hz * std::pow(2.0, off / 1200), rate, t60, v.damping);
        }
      } else {
        for (auto& str : course->strings) str.damp(0.3);  // the plectrum stops it
      }
      course->burst = make_burst(hz, rate, s.velocity, v);
      course->fed = 0;
    }
    double sum = 0;
    for (auto& [key, course] : courses) {
      double e = course->fed < course->burst.size() ? course->burst[course->fed++] : 0.0;
      for (auto& str : course->strings) sum += str.tick(e);
    }
    mono[static_cast<size_t>(t)] = sum;
  }

  // Body resonances on top of the direct string sound.
  std::vector<Resonator> body;
  for (const auto& r : v.body) body.emplace_back(r[0], r[1], r[2], rate);
  Lowpass top(v.top_hz, rate);
  stereo->assign(static_cast<size_t>(2 * total), 0.0f);
  for (int64_t t = 0; t < total; ++t) {
    double x = mono[static_cast<size_t>(t)];
    double y = v.direct * x;
    for (auto& r : body) y += r.run(x);
    float out = static_cast<float>(0.2 * top.run(y));
    (*stereo)[static_cast<size_t>(2 * t)] = out;
    (*stereo)[static_cast<size_t>(2 * t + 1)] = out;
  }
  return true;
}

}  // namespace mk
