#include "tools/soundbank/voice_measure.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "soundbank/fourier.h"
#include "soundbank/pitch_estimate.h"

namespace mk {

namespace {

constexpr double kFrame = 0.040;  // seconds: a few periods of the lowest key
constexpr double kHop = 0.010;
constexpr double kTopHz = 5000;   // harmonics and noise are counted below this

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

double mean_of(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / static_cast<double>(v.size());
}

double sd_of(const std::vector<double>& v) {
  const double m = mean_of(v);
  double s = 0;
  for (double x : v) s += (x - m) * (x - m);
  return v.size() > 1 ? std::sqrt(s / static_cast<double>(v.size() - 1)) : 0;
}

// Harmonic-to-noise ratio of one frame: the power within a quarter of f0 of
// each harmonic against the power between them (which, as wide, stands
// for the noise under the harmonics too).
double frame_hnr_db(const Spectrum& sp, double f0) {
  double harmonic = 0, between = 0;
  for (int k = 1; (k + 0.5) * f0 < kTopHz; ++k) {
    harmonic += sp.band_power(k * f0 - f0 / 4, k * f0 + f0 / 4);
    between += sp.band_power(k * f0 + f0 / 4, (k + 1) * f0 - f0 / 4);
  }
  between += sp.band_power(f0 / 2, f0 - f0 / 4);
  if (between <= 0) return 80;
  return std::clamp(10 * std::log10(std::max(harmonic - between, 1e-30) / (2 * between)), -20.0, 80.0);
}

}  // namespace

VoiceMeasure measure_voice(const std::vector<float>& x, int rate, double hz, bool sustained) {
  VoiceMeasure m;
  const size_t frame = static_cast<size_t>(kFrame * rate), hop = static_cast<size_t>(kHop * rate);
  const double from = sustained ? 0.5 : 0.1;
  const double to = sustained ? static_cast<double>(x.size()) / rate : 0.6;

  // The pitch and the centroid every 10 ms over 40 ms; the HNR over at
  // least 16 periods under a window whose leakage stays 90 dB down, so that
  // the window's own spread stays within the bands it counts.
  const size_t long_frame = std::max(frame, static_cast<size_t>(16 * rate / hz));
  auto hnr_spectrum = [&](size_t at) {
    return Spectrum(&x[at], long_frame, rate, Spectrum::Window::kBlackmanHarris);
  };
  std::vector<double> track, times, hnr, centroid;
  for (size_t at = 0; at + frame <= x.size(); at += hop) {
    const double t = (static_cast<double>(at) + frame / 2.0) / rate;
    const double f = partial_fit_hz(&x[at], frame, rate, hz);
    if (f <= 0) continue;
    if (at == 0 && long_frame <= x.size()) {
      // The attack in the middle of the window (silence before it), where
      // the window sees it whole.
      std::vector<float> attack(long_frame, 0.0f);
      const size_t lead = long_frame / 2 - static_cast<size_t>(0.010 * rate);
      std::copy(x.begin(), x.begin() + static_cast<long>(long_frame - lead), attack.begin() + static_cast<long>(lead));
      m.attack_hnr_db = frame_hnr_db(Spectrum(attack.data(), long_frame, rate, Spectrum::Window::kBlackmanHarris), f);
    }
    if (t < from || t > to) continue;
    track.push_back(cents(f, hz));
    times.push_back(t);
    centroid.push_back(Spectrum(&x[at], frame, rate).centroid(0, 8000));
    if (at + long_frame <= x.size()) hnr.push_back(frame_hnr_db(hnr_spectrum(at), f));
  }
  m.pitch_sd_cents = sd_of(track);
  m.hnr_db = median(hnr);
  m.centroid_spread = mean_of(centroid) > 0 ? sd_of(centroid) / mean_of(centroid) : 0;

  // The depth of a movement of `rate_hz` in the track's stretch [a, b).
  auto depth = [](const std::vector<double>& tr, const std::vector<double>& tm, size_t a, size_t b,
                  double rate_hz) {
    double mean = 0;
    for (size_t i = a; i < b; ++i) mean += tr[i] / static_cast<double>(b - a);
    std::complex<double> sum = 0;
    for (size_t i = a; i < b; ++i) sum += (tr[i] - mean) * std::polar(1.0, -2 * M_PI * rate_hz * tm[i]);
    return 2 * std::abs(sum) / static_cast<double>(b - a);
  };
  // The vibrato: the strongest movement of the track from 3 to 9 Hz.
  if (track.size() > 50) {
    double best = 0;
    for (double f = 3; f <= 9; f += 0.05) {
      const double amp = depth(track, times, 0, track.size(), f);
      if (amp > best) best = amp, m.vibrato_hz = f;
    }
    m.vibrato_cents = best;
    if (best < 1) m.vibrato_hz = 0;
  }
  // Its onset: from 50 ms on (past the attack's own pitch), the first
  // stretch of two vibrato periods that moves at half the steady depth.
  if (sustained && m.vibrato_hz > 0) {
    std::vector<double> all, at_time;
    for (size_t at = 0; at + frame <= x.size(); at += hop) {
      const double f = partial_fit_hz(&x[at], frame, rate, hz);
      all.push_back(f > 0 ? cents(f, hz) : 0);
      at_time.push_back((static_cast<double>(at) + frame / 2.0) / rate);
    }
    const size_t w = static_cast<size_t>(2 / m.vibrato_hz / kHop);
    for (size_t i = static_cast<size_t>(0.05 / kHop); i + w <= all.size(); ++i) {
      if (depth(all, at_time, i, i + w, m.vibrato_hz) >= 0.5 * m.vibrato_cents) {
        m.vibrato_onset_s = at_time[i + w / 2];
        break;
      }
    }
  }

  // The partials over the steady part, and their gaps and slope.
  {
    const size_t a = static_cast<size_t>(from * rate);
    const size_t b = std::min(x.size(), static_cast<size_t>(to * rate));
    if (b > a + frame) {
      const Spectrum sp(&x[a], b - a, rate);
      double level[17] = {};
      for (int k = 1; k <= 16; ++k)
        level[k] = 10 * std::log10(std::max(sp.band_power(k * hz - hz / 4, k * hz + hz / 4), 1e-30));
      for (int k = 2; k <= 15; ++k) {
        if ((k + 1) * hz > kTopHz * 2) break;
        const double gap = (level[k - 1] + level[k + 1]) / 2 - level[k];
        if (gap > m.deepest_gap_db) m.deepest_gap_db = gap, m.deepest_gap_partial = k;
      }
    }
    const size_t s0 = static_cast<size_t>(0.05 * rate), s1 = std::min(x.size(), static_cast<size_t>(0.25 * rate));
    if (s1 > s0 + frame) {
      const Spectrum sp(&x[s0], s1 - s0, rate);
      double sx = 0, sy = 0, sxx = 0, sxy = 0;
      int n = 0;
      for (int k = 1; k <= 8 && (k + 0.25) * hz < 0.45 * rate; ++k) {
        const double y = 10 * std::log10(std::max(sp.band_power(k * hz - hz / 4, k * hz + hz / 4), 1e-30));
        const double lx = std::log2(static_cast<double>(k));
        sx += lx, sy += y, sxx += lx * lx, sxy += lx * y, ++n;
      }
      const double den = n * sxx - sx * sx;
      m.slope_db_per_octave = den > 0 ? (n * sxy - sx * sy) / den : 0;
    }
  }
  return m;
}

}  // namespace mk
