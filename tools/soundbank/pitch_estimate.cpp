#include "tools/soundbank/pitch_estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mk {

namespace {

constexpr double kStepCents = 2;

// Power of the spectrum of windowed x at frequency hz.
double power_at(const std::vector<double>& x, int rate, double hz) {
  const double w = 2 * M_PI * hz / rate;
  double re = 0, im = 0;
  double cr = 1, ci = 0, sr = std::cos(w), si = -std::sin(w);
  for (size_t i = 0; i < x.size(); ++i) {
    if ((i & 4095) == 0) {  // re-anchor the rotation against drift
      cr = std::cos(w * static_cast<double>(i));
      ci = -std::sin(w * static_cast<double>(i));
    }
    re += x[i] * cr;
    im += x[i] * ci;
    double t = cr * sr - ci * si;
    ci = cr * si + ci * sr;
    cr = t;
  }
  return re * re + im * im;
}

std::vector<double> windowed(const float* x, size_t n) {
  std::vector<double> v(n);
  const double wn = 2 * M_PI / static_cast<double>(n);
  for (size_t i = 0; i < n; ++i)
    v[i] = x[i] * (0.5 - 0.5 * std::cos(wn * (static_cast<double>(i) + 0.5)));
  return v;
}

// Spectrum power on a grid of kStepCents around hz, +-reach cents.
std::vector<double> grid(const std::vector<double>& v, int rate, double hz, double reach) {
  int steps = static_cast<int>(std::ceil(reach / kStepCents));
  std::vector<double> p(static_cast<size_t>(2 * steps + 1));
  for (int k = -steps; k <= steps; ++k)
    p[static_cast<size_t>(k + steps)] = power_at(v, rate, hz * std::pow(2.0, k * kStepCents / 1200));
  return p;
}

}  // namespace

double measure_partial(const float* x, size_t n, int rate, double near_hz,
                       double band_cents) {
  if (!x || rate <= 0 || near_hz <= 0 || n < static_cast<size_t>(4 * rate / near_hz))
    return 0;
  std::vector<double> v = windowed(x, n);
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
  for (double p : grid(v, rate, hz, band_cents)) sum += p;
  return sum > 0 ? 10 * std::log10(sum) : -300;
}

double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

double cents(double hz, double ref_hz) {
  if (hz <= 0 || ref_hz <= 0) return 1e9;
  return 1200 * std::log2(hz / ref_hz);
}

}  // namespace mk
