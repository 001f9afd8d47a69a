#include "soundbank/plucked_string.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <map>
#include <memory>

#include "soundbank/pitch_estimate.h"

namespace mk {

namespace {

struct Voicing {
  int strings;          // per course
  double spread_cents;  // detuning between the strings of a course
  double t60_low;       // decay (seconds) of the lowest notes
  double t60_high;      // and of notes two octaves up
  double damping;       // loop lowpass at middle C: 0 bright .. 0.5 dull
  // How the loop's damping follows the note: 0 the same on every note (the
  // upper keys dull, as the loop goes round more often), 1 the same loss a
  // second at every frequency (as a real string: the upper keys keep their
  // upper partials).
  double damping_follows;
  double pluck_at;      // pluck position as a fraction of the string
  double brightness;    // plectrum burst lowpass at middle C, 0..1
  double brightness_follows;  // how far it rises with the note (0 not at all)
  double body[3][3];    // resonances: Hz, Q, gain
  double direct;        // string heard directly
  double top_hz;        // the soundboard's gentle roll-off above this
  double click;         // the plectrum's click at the attack, against the string
  double click_hz;      // its lowest frequencies
};

const Voicing& voicing(int kind) {
  static const Voicing oud{2, 1.6, 2.6, 1.4, 0.45, 0, 0.14, 0.22, 0,
                           {{118, 6, 0.9}, {262, 5, 0.5}, {540, 4, 0.25}}, 0.55, 2600, 0, 0};
  // Gut or nylon strings plucked with a plectrum (risha) on the fingers:
  // bright, the upper courses too, a clear click.
  static const Voicing qanoon{3, 1.2, 5, 3, 0.25, 1, 0.11, 0.45, 0.8,
                              {{190, 5, 0.45}, {420, 4, 0.3}, {950, 3, 0.2}}, 0.8, 6000, 8, 700};
  // Metal strings: bright (little loop damping), long ringing, plucked
  // nearer the bridge with a hard plectrum; a small, thin-topped body.
  static const Voicing buzuq{2, 2.4, 7, 4, 0.06, 1, 0.09, 0.6, 0,
                             {{240, 7, 0.35}, {610, 5, 0.3}, {1500, 3, 0.2}}, 0.9, 9000, 6, 1000};
  return kind == kPluckedQanoon ? qanoon : kind == kPluckedBuzuq ? buzuq : oud;
}

// The loop lowpass coefficient of a note at `hz`: `damping` at middle C,
// its loss a loop divided by how much more often the loop goes round as
// far as `follows` says.
double loop_damping(const Voicing& v, double hz) {
  const double q = v.damping * (1 - v.damping) * std::pow(midi_hz(60) / hz, v.damping_follows);
  return (1 - std::sqrt(std::max(0.0, 1 - 4 * std::min(q, 0.25)))) / 2;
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
  const double rise = std::pow(hz / midi_hz(60), v.brightness_follows);
  double lp = 0, lp2 = 0, a = std::clamp(v.brightness * rise * (0.4 + 0.6 * velocity), 0.02, 0.98);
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

// The plectrum's click as it leaves the string: a few milliseconds of
// noise above `click_hz`, heard directly and through the body (not through
// the string), into `mono` from frame `at` on. The same noise every stroke.
void add_click(std::vector<double>* mono, int64_t at, double velocity, const Voicing& v, int rate) {
  if (v.click <= 0) return;
  const double tau = 0.002 * rate;
  const int64_t n = std::min<int64_t>(static_cast<int64_t>(mono->size()) - at, static_cast<int64_t>(8 * tau));
  uint32_t seed = 0x2c1b3c6du;
  const double a = std::exp(-2 * M_PI * v.click_hz / rate);  // one-pole high-pass
  double prev_in = 0, prev_out = 0;
  for (int64_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 8) / (1u << 24)) * 2 - 1;
    const double hp = a * (prev_out + noise - prev_in);
    prev_in = noise;
    prev_out = hp;
    (*mono)[static_cast<size_t>(at + i)] += v.click * velocity * hp * std::exp(-static_cast<double>(i) / tau);
  }
}

}  // namespace

bool render_plucked(const RenderJob& job, int rate, double seconds,
                    double detune_cents, std::vector<float>* stereo) {
  if (!stereo || rate <= 0 || seconds <= 0) return false;
  const Voicing& v = voicing(job.programs.empty() ? 0 : job.programs[0]);
  const int64_t total = static_cast<int64_t>(std::llround(seconds * rate));
  std::vector<double> mono(static_cast<size_t>(total), 0.0);
  std::vector<double> clicks(static_cast<size_t>(total), 0.0);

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
          course->strings.emplace_back(hz * std::pow(2.0, off / 1200), rate, t60, loop_damping(v, hz));
        }
      } else {
        for (auto& str : course->strings) str.damp(0.3);  // the plectrum stops it
      }
      course->burst = make_burst(hz, rate, s.velocity, v);
      course->fed = 0;
      add_click(&clicks, t, s.velocity, v, rate);
    }
    double sum = clicks[static_cast<size_t>(t)];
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
