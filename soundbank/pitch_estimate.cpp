#include "soundbank/pitch_estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "soundbank/biquad.h"
#include "soundbank/fourier.h"

namespace mk {

namespace {

constexpr double kYinThreshold = 0.15;
constexpr double kRefineLag = 0.010;  // seconds

// Offset of the extremum of the parabola through (-1, a), (0, b), (1, c).
double parabola_peak(double a, double b, double c) {
  double den = a - 2 * b + c;
  return den != 0 ? std::clamp(0.5 * (a - c) / den, -1.0, 1.0) : 0.0;
}

// x low-passed at `hz` (eighth-order Butterworth, four biquads in a row),
// the first `skip` outputs (the filter's own start) dropped.
std::vector<float> low_passed(const float* x, size_t n, int rate, double hz, size_t skip) {
  std::vector<double> y(x, x + n);
  for (int stage = 0; stage < 4; ++stage) {
    Biquad f = Biquad::low_pass(hz, rate, 1 / (2 * std::cos(M_PI * (2 * stage + 1) / 16)));
    for (double& v : y) v = f.run(v);
  }
  return std::vector<float>(y.begin() + static_cast<long>(std::min(skip, n)), y.end());
}

}  // namespace

double period_pitch_hz(const float* in, size_t in_n, int rate, double near_hz) {
  if (!in || rate <= 0 || near_hz <= 0) return 0;
  // The period of the partials the fit counts too: the rest filtered off.
  std::vector<float> filtered;
  if ((kFitPartials + 0.5) * near_hz < 0.4 * rate)
    filtered = low_passed(in, in_n, rate, (kFitPartials + 0.5) * near_hz, static_cast<size_t>(rate / 100));
  const float* x = filtered.empty() ? in : filtered.data();
  const size_t n = filtered.empty() ? in_n : filtered.size();
  const double period = rate / near_hz;
  const size_t lo = std::max<size_t>(2, static_cast<size_t>(period / 2.2));
  const size_t hi = static_cast<size_t>(std::ceil(period * 2.2));
  const size_t max_lag = hi + static_cast<size_t>(kRefineLag * rate) + 4;
  if (n < 2 * max_lag) return 0;
  const std::vector<double> r = lagged_products(x, n, max_lag);
  const size_t w = n - max_lag;
  // Energy of the compared stretches: x[0..w) and x[tau..tau + w).
  std::vector<double> sum(n + 1, 0.0);
  for (size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + double(x[i]) * x[i];
  const double e0 = sum[w];
  auto energy = [&](size_t tau) { return sum[tau + w] - sum[tau]; };
  if (e0 <= 0) return 0;

  // The cumulative-mean-normalised difference d'(tau).
  std::vector<double> dn(hi + 2, 1.0);
  double running = 0;
  for (size_t tau = 1; tau <= hi + 1; ++tau) {
    double d = std::max(0.0, e0 + energy(tau) - 2 * r[tau]);
    running += d;
    dn[tau] = running > 0 ? d * static_cast<double>(tau) / running : 1.0;
  }
  size_t best = 0;
  for (size_t tau = lo; tau <= hi; ++tau) {
    if (dn[tau] < kYinThreshold) {
      while (tau + 1 <= hi && dn[tau + 1] < dn[tau]) ++tau;
      best = tau;
      break;
    }
  }
  if (best == 0) {
    best = lo;
    for (size_t tau = lo; tau <= hi; ++tau)
      if (dn[tau] < dn[best]) best = tau;
  }
  double tau1 = static_cast<double>(best) + parabola_peak(dn[best - 1], dn[best], dn[best + 1]);

  // Refine over several periods on the normalised autocorrelation, which a
  // decaying level does not pull aside.
  const double m = std::max(1.0, std::round(kRefineLag * rate / tau1));
  auto rho = [&](size_t tau) {
    double e = energy(tau);
    return e > 0 ? r[tau] / std::sqrt(e0 * e) : 0.0;
  };
  size_t at = static_cast<size_t>(std::llround(m * tau1));
  for (int step = 0; step < 4; ++step) {
    if (at + 1 <= max_lag && rho(at + 1) > rho(at)) ++at;
    else if (at - 1 >= 1 && rho(at - 1) > rho(at)) --at;
    else break;
  }
  if (at < 1 || at + 1 > max_lag) return rate / tau1;
  double lag = static_cast<double>(at) + parabola_peak(rho(at - 1), rho(at), rho(at + 1));
  return rate * m / lag;
}

double partial_fit_hz(const float* x, size_t n, int rate, double near_hz,
                      double* partial_power) {
  if (partial_power) std::fill(partial_power, partial_power + kFitPartials, 0.0);
  if (!x || rate <= 0 || near_hz <= 0 || n < static_cast<size_t>(4 * rate / near_hz)) return 0;
  const Spectrum spectrum(x, n, rate);
  double f = near_hz;
  double power[kFitPartials] = {};
  for (int round = 0; round < 8; ++round) {
    double num = 0, den = 0;
    for (int k = 1; k <= kFitPartials; ++k) {
      power[k - 1] = 0;
      // The band stays on k times the fit (the fit moves, the bands with
      // it), so an empty band does not wander off to a strong neighbour.
      const double lo = k * f - f / 4, hi = k * f + f / 4;
      if (hi > 0.45 * rate) break;
      const double centre = spectrum.centroid(lo, hi);
      const double p = spectrum.band_power(lo, hi);
      power[k - 1] = p;
      num += p * k * centre;
      den += p * k * k;
    }
    if (den <= 0) return 0;
    double next = num / den;
    bool settled = std::fabs(next - f) < 1e-5 * f;
    f = next;
    if (settled) break;
  }
  if (partial_power) std::copy(power, power + kFitPartials, partial_power);
  return f;
}

double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

double cents(double hz, double ref_hz) {
  if (hz <= 0 || ref_hz <= 0) return 1e9;
  return 1200 * std::log2(hz / ref_hz);
}

}  // namespace mk
