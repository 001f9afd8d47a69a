/*
 * Computes power spectra and lagged products with FFTW. Spectrum windows and transforms its input
 * once, in the constructor, and then answers band queries from the stored powers; lagged_products
 * goes forward and back again to correlate a signal with itself. Both get their plans from one
 * cache shared by the whole process. Only the plan lookup takes the lock, and transforms run
 * outside it on the caller's own buffers.
 */
#include "tools/soundbank/spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <mutex>

namespace mk {

namespace {

// FFTW's planner is not thread-safe (running a plan is); the bank renders
// on several threads. Plans are kept, one per size and direction: making
// one works out its twiddle factors anew.
std::mutex& planner_mutex() {
  static std::mutex m;
  return m;
}

size_t power_of_two_at_least(size_t n) {
  size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

fftw_plan plan_for(size_t size, bool inverse) {
  static std::map<std::pair<size_t, bool>, fftw_plan> plans;
  // The lock covers the lookup as well, because operator[] may insert into the shared map. A new
  // entry starts null, which triggers the planning.
  std::lock_guard<std::mutex> lock(planner_mutex());
  fftw_plan& plan = plans[{size, inverse}];
  if (!plan) {
    std::vector<double> real(size);
    std::vector<std::complex<double>> bins(size / 2 + 1);
    auto* c = reinterpret_cast<fftw_complex*>(bins.data());
    // FFTW_ESTIMATE plans without timing trials. FFTW_UNALIGNED lets the plan run on later arrays
    // of any alignment; these scratch buffers are gone by then.
    const unsigned flags = FFTW_ESTIMATE | FFTW_UNALIGNED;
    plan = inverse ? fftw_plan_dft_c2r_1d(static_cast<int>(size), c, real.data(), flags)
                   : fftw_plan_dft_r2c_1d(static_cast<int>(size), real.data(), c, flags);
  }
  return plan;
}

// Forward real transform of in[0..size) into size / 2 + 1 complex bins.
void forward(std::vector<double>& in, std::vector<std::complex<double>>& out) {
  out.assign(in.size() / 2 + 1, {});
  fftw_execute_dft_r2c(plan_for(in.size(), false), in.data(),
                       reinterpret_cast<fftw_complex*>(out.data()));
}

// Inverse of `forward` (unscaled) into size values; overwrites `in`.
void inverse(std::vector<std::complex<double>>& in, size_t size, std::vector<double>& out) {
  out.assign(size, 0.0);
  fftw_execute_dft_c2r(plan_for(size, true), reinterpret_cast<fftw_complex*>(in.data()), out.data());
}

}  // namespace

Spectrum::Spectrum(const float* x, size_t n, int rate) {
  if (!x || n < 2 || rate <= 0) return;
  // Zero padding to at least twice the length gives finer bin spacing: n = 1000 becomes 2048.
  const size_t size = power_of_two_at_least(2 * n);
  std::vector<double> in(size, 0.0);
  const double wn = 2 * M_PI / static_cast<double>(n);
  // A Hann window, taken at half-sample points so that it is symmetric, limits leakage from the
  // cut ends.
  for (size_t i = 0; i < n; ++i)
    in[i] = x[i] * (0.5 - 0.5 * std::cos(wn * (static_cast<double>(i) + 0.5)));
  std::vector<std::complex<double>> bins;
  forward(in, bins);
  power_.resize(bins.size());
  // Powers are not normalised for length or window, so compare them as ratios within one spectrum.
  for (size_t k = 0; k < bins.size(); ++k) power_[k] = std::norm(bins[k]);
  bin_hz_ = static_cast<double>(rate) / static_cast<double>(size);
}

double Spectrum::band_power(double lo_hz, double hi_hz) const {
  if (power_.empty() || hi_hz < lo_hz) return 0;
  // Only bins inside the band count, edges included: with 23.44 Hz bins, 100 to 200 Hz takes bins
  // 5 to 8. A band falling between two bins gives 0.
  size_t lo = static_cast<size_t>(std::max(0.0, std::ceil(lo_hz / bin_hz_)));
  size_t hi = std::min(power_.size() - 1, static_cast<size_t>(std::max(0.0, std::floor(hi_hz / bin_hz_))));
  double sum = 0;
  for (size_t k = lo; k <= hi && k < power_.size(); ++k) sum += power_[k];
  return sum;
}

double Spectrum::centroid(double lo_hz, double hi_hz) const {
  if (power_.empty() || hi_hz < lo_hz) return 0;
  size_t lo = static_cast<size_t>(std::max(0.0, std::ceil(lo_hz / bin_hz_)));
  size_t hi = std::min(power_.size() - 1, static_cast<size_t>(std::max(0.0, std::floor(hi_hz / bin_hz_))));
  double sum = 0, moment = 0;
  for (size_t k = lo; k <= hi && k < power_.size(); ++k) {
    sum += power_[k];
    moment += power_[k] * static_cast<double>(k);
  }
  return sum > 0 ? moment / sum * bin_hz_ : 0;
}

std::vector<double> lagged_products(const float* x, size_t n, size_t max_lag) {
  if (!x || n <= max_lag) return {};
  // Every lag sums the same number of products, so lags compare fairly. With n = 10 and max_lag =
  // 3, each sums 7.
  const size_t w = n - max_lag;
  // Linear (not circular) correlation of x[0..w) with x[0..n).
  const size_t size = power_of_two_at_least(n + w);
  std::vector<double> a(size, 0.0), b(size, 0.0);
  for (size_t i = 0; i < w; ++i) a[i] = x[i];
  for (size_t i = 0; i < n; ++i) b[i] = x[i];
  std::vector<std::complex<double>> fa, fb;
  forward(a, fa);
  forward(b, fb);
  // The conjugate makes this a correlation, x[i] times x[i + lag], instead of a convolution.
  for (size_t k = 0; k < fa.size(); ++k) fb[k] *= std::conj(fa[k]);
  std::vector<double> r;
  inverse(fb, size, r);
  r.resize(max_lag + 1);
  // FFTW's forward and inverse pair multiplies by the size, which is undone here.
  for (double& v : r) v /= static_cast<double>(size);
  return r;
}

}  // namespace mk
