/*
 * Measures how much energy a stretch of sound has close to a given frequency, and where that
 * energy is centred. Both measurements taper the samples with a Hann window, then evaluate the
 * spectrum directly on a fine grid spaced in cents. One moves a band along the grid until it
 * settles on the energy's centre; the other sums the grid into a level. Nothing is kept between
 * calls.
 */
#include "tools/soundbank/pitch_estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mk {

namespace {

constexpr double kStepCents = 2;

// Power of the spectrum of windowed x at each of the frequencies hz[0..8),
// eight rotations run side by side over one pass of the data.
void power_at8(const std::vector<double>& x, int rate, const double* hz, double* power) {
  double cr[8], ci[8], sr[8], si[8], re[8] = {}, im[8] = {};
  for (int k = 0; k < 8; ++k) {
    double w = 2 * M_PI * hz[k] / rate;
    sr[k] = std::cos(w);
    si[k] = -std::sin(w);
  }
  for (size_t start = 0; start < x.size(); start += 4096) {
    // Re-anchor the rotations now and then against drift.
    for (int k = 0; k < 8; ++k) {
      double w = 2 * M_PI * hz[k] / rate * static_cast<double>(start);
      cr[k] = std::cos(w);
      ci[k] = -std::sin(w);
    }
    size_t end = std::min(x.size(), start + 4096);
    for (size_t i = start; i < end; ++i) {
      double v = x[i];
      for (int k = 0; k < 8; ++k) {
        re[k] += v * cr[k];
        im[k] += v * ci[k];
        // t holds the new cosine because the next line still needs the old one.
        double t = cr[k] * sr[k] - ci[k] * si[k];
        ci[k] = cr[k] * si[k] + ci[k] * sr[k];
        cr[k] = t;
      }
    }
  }
  for (int k = 0; k < 8; ++k) power[k] = re[k] * re[k] + im[k] * im[k];
}

// The half-sample offset makes the taper symmetric with no zero weight: n = 4 gives about 0.15,
// 0.85, 0.85, 0.15.
std::vector<double> windowed(const float* x, size_t n) {
  std::vector<double> v(n);
  const double wn = 2 * M_PI / static_cast<double>(n);
  for (size_t i = 0; i < n; ++i)
    v[i] = x[i] * (0.5 - 0.5 * std::cos(wn * (static_cast<double>(i) + 0.5)));
  return v;
}

// Spectrum power on a grid of kStepCents around hz, +-reach cents.
std::vector<double> grid(const std::vector<double>& v, int rate, double hz, double reach) {
  // The count is odd so that hz sits at the middle index, which measure_partial relies on: a reach
  // of 90 cents gives 45 steps a side, 91 points, and 0 cents at index 45.
  int steps = static_cast<int>(std::ceil(reach / kStepCents));
  size_t count = static_cast<size_t>(2 * steps + 1);
  std::vector<double> p(count);
  for (size_t k0 = 0; k0 < count; k0 += 8) {
    double f[8], out[8];
    for (int k = 0; k < 8; ++k) {
      double c = (static_cast<double>(k0 + k) - steps) * kStepCents;
      f[k] = hz * std::pow(2.0, c / 1200);
    }
    power_at8(v, rate, f, out);
    for (size_t k = 0; k < 8 && k0 + k < count; ++k) p[k0 + k] = out[k];
  }
  return p;
}

}  // namespace

double measure_partial(const float* x, size_t n, int rate, double near_hz,
                       double band_cents) {
  if (!x || rate <= 0 || near_hz <= 0 || n < static_cast<size_t>(4 * rate / near_hz))
    return 0;
  std::vector<double> v = windowed(x, n);
  // The 30 cents extra let the band move with its centre before the grid's edge cuts it off.
  const double reach = band_cents + 30;
  std::vector<double> p = grid(v, rate, near_hz, reach);
  const int mid = static_cast<int>(p.size() / 2);
  // Mean shift: the energy centre of the band around the last centre.
  double centre = 0;
  for (int iter = 0; iter < 8; ++iter) {
    double sum = 0, moment = 0;
    for (int k = 0; k < static_cast<int>(p.size()); ++k) {
      double c = (k - mid) * kStepCents;
      if (std::fabs(c - centre) > band_cents) continue;
      sum += p[static_cast<size_t>(k)];
      moment += p[static_cast<size_t>(k)] * c;
    }
    // Silence has no centre to find.
    if (sum <= 0) return 0;
    double next = std::clamp(moment / sum, -band_cents, band_cents);
    if (std::fabs(next - centre) < 0.01) { centre = next; break; }
    centre = next;
  }
  return near_hz * std::pow(2.0, centre / 1200);
}

double band_level_db(const float* x, size_t n, int rate, double hz, double band_cents) {
  if (!x || n == 0 || hz <= 0) return -300;
  std::vector<double> v = windowed(x, n);
  double sum = 0;
  // The sum is not divided by n, so levels compare only between stretches of equal length and
  // band.
  for (double p : grid(v, rate, hz, band_cents)) sum += p;
  return sum > 0 ? 10 * std::log10(sum) : -300;
}

double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

double cents(double hz, double ref_hz) {
  // The huge value keeps a failed measurement, such as measure_partial's 0, from passing as in
  // tune.
  if (hz <= 0 || ref_hz <= 0) return 1e9;
  return 1200 * std::log2(hz / ref_hz);
}

}  // namespace mk
