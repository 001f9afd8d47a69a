// Fourier tools for measuring rendered sounds (FFTW underneath): the power
// spectrum of a Hann-windowed stretch, and the correlation of a stretch with
// itself at every lag up to a bound.
#pragma once

#include <cstddef>
#include <vector>

namespace mk {

class Spectrum {
 public:
  // Hann: a narrow main lobe; Blackman-Harris (four terms): sidelobes 92 dB
  // down, for measuring what lies between strong partials.
  enum class Window { kHann, kBlackmanHarris };

  // x[0..n) under the window, zero-padded to a power of two of at least
  // twice n.
  Spectrum(const float* x, size_t n, int rate, Window window = Window::kHann);

  double bin_hz() const { return bin_hz_; }
  // Total power of the bins within [lo_hz, hi_hz].
  double band_power(double lo_hz, double hi_hz) const;
  // Power-weighted mean frequency of the bins within [lo_hz, hi_hz]; 0 when
  // they hold no power.
  double centroid(double lo_hz, double hi_hz) const;

 private:
  double bin_hz_ = 0;
  std::vector<double> power_;
};

// r[tau] = sum over t < n - max_lag of x[t] * x[t + tau], tau = 0..max_lag:
// the same stretch compared with itself moved on by tau. Empty when
// n <= max_lag.
std::vector<double> lagged_products(const float* x, size_t n, size_t max_lag);

}  // namespace mk
