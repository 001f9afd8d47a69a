#include "soundbank/fourier.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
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

// FFTW's own aligned buffers, so its vector code runs.
struct Buffers {
  explicit Buffers(size_t size)
      : size(size), real(fftw_alloc_real(size)), bins(fftw_alloc_complex(size / 2 + 1)) {
    std::fill(real, real + size, 0.0);
  }
  ~Buffers() {
    fftw_free(real);
    fftw_free(bins);
  }
  Buffers(const Buffers&) = delete;
  Buffers& operator=(const Buffers&) = delete;
  size_t size;
  double* real;
  fftw_complex* bins;
};

// The kept plans, given back to FFTW when the program ends.
struct PlanCache {
  std::map<std::pair<size_t, bool>, fftw_plan> plans;
  ~PlanCache() {
    for (auto& entry : plans)
      if (entry.second) fftw_destroy_plan(entry.second);
    fftw_cleanup();
  }
};

fftw_plan plan_for(Buffers& b, bool inverse) {
  static PlanCache cache;
  std::lock_guard<std::mutex> lock(planner_mutex());
  fftw_plan& plan = cache.plans[{b.size, inverse}];
  if (!plan) {
    // A plan is made from its size alone: FFTW would otherwise build on the
    // wisdom of the plans made before it, which the threads make in any
    // order, and the same transform would round differently from one run
    // to the next.
    fftw_forget_wisdom();
    // Planning overwrites the arrays: plan on scratch ones of the size.
    Buffers scratch(b.size);
    plan = inverse ? fftw_plan_dft_c2r_1d(static_cast<int>(b.size), scratch.bins, scratch.real, FFTW_ESTIMATE)
                   : fftw_plan_dft_r2c_1d(static_cast<int>(b.size), scratch.real, scratch.bins, FFTW_ESTIMATE);
  }
  return plan;
}

void forward(Buffers& b) { fftw_execute_dft_r2c(plan_for(b, false), b.real, b.bins); }
void inverse(Buffers& b) { fftw_execute_dft_c2r(plan_for(b, true), b.bins, b.real); }

}  // namespace

Spectrum::Spectrum(const float* x, size_t n, int rate, Window window) {
  if (!x || n < 2 || rate <= 0) return;
  Buffers b(power_of_two_at_least(2 * n));
  const double wn = 2 * M_PI / static_cast<double>(n);
  for (size_t i = 0; i < n; ++i) {
    const double p = wn * (static_cast<double>(i) + 0.5);
    const double w = window == Window::kHann
                         ? 0.5 - 0.5 * std::cos(p)
                         : 0.35875 - 0.48829 * std::cos(p) + 0.14128 * std::cos(2 * p) -
                               0.01168 * std::cos(3 * p);
    b.real[i] = x[i] * w;
  }
  forward(b);
  power_.resize(b.size / 2 + 1);
  for (size_t k = 0; k < power_.size(); ++k) power_[k] = b.bins[k][0] * b.bins[k][0] + b.bins[k][1] * b.bins[k][1];
  bin_hz_ = static_cast<double>(rate) / static_cast<double>(b.size);
}

double Spectrum::band_power(double lo_hz, double hi_hz) const {
  if (power_.empty() || hi_hz < lo_hz) return 0;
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
  const size_t w = n - max_lag;
  // Linear (not circular) correlation of x[0..w) with x[0..n).
  const size_t size = power_of_two_at_least(n + w);
  Buffers a(size), b(size);
  for (size_t i = 0; i < w; ++i) a.real[i] = x[i];
  for (size_t i = 0; i < n; ++i) b.real[i] = x[i];
  forward(a);
  forward(b);
  for (size_t k = 0; k < size / 2 + 1; ++k) {
    // b times the conjugate of a.
    const double re = b.bins[k][0] * a.bins[k][0] + b.bins[k][1] * a.bins[k][1];
    const double im = b.bins[k][1] * a.bins[k][0] - b.bins[k][0] * a.bins[k][1];
    b.bins[k][0] = re;
    b.bins[k][1] = im;
  }
  inverse(b);
  std::vector<double> r(b.real, b.real + max_lag + 1);
  for (double& v : r) v /= static_cast<double>(size);
  return r;
}

}  // namespace mk
