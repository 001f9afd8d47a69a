#include "audio/true_peak.h"

#include <algorithm>
#include <cmath>

namespace mk {

namespace {

// The zeroth-order modified Bessel function, by its series.
double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < 1e-12 * sum) break;
  }
  return sum;
}

// Kaiser window of half-width `half`; beta 7 keeps the interpolation's
// ripple under 0.01 dB below 0.8 of Nyquist.
double kaiser(double t, double half) {
  constexpr double kBeta = 7.0;
  double u = t / half;
  if (u <= -1 || u >= 1) return 0;
  return bessel_i0(kBeta * std::sqrt(1 - u * u)) / bessel_i0(kBeta);
}

double sinc(double t) { return t == 0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t); }

}  // namespace

TruePeakFilter::TruePeakFilter() {
  // Tap j weighs x[m - (kDelay - 1) + j]; the place is m + p / 4.
  for (int p = 1; p <= 3; ++p) {
    const double f = p / 4.0;
    double sum = 0;
    double h[kTaps];
    for (int j = 0; j < kTaps; ++j) {
      const double t = j - (kDelay - 1) - f;
      h[j] = sinc(t) * kaiser(t, kDelay);
      sum += h[j];
    }
    double l1 = 0;
    for (int j = 0; j < kTaps; ++j) {
      taps_[p - 1][j] = static_cast<float>(h[j] / sum);  // passes DC at unity
      l1 += std::abs(h[j] / sum);
    }
    bound_ = std::max(bound_, static_cast<float>(l1 * 1.0001));
  }
}

float TruePeakFilter::between(const float* w) const {
  float a = 0, b = 0, c = 0;
  for (int j = 0; j < kTaps; ++j) {
    a += taps_[0][j] * w[j];
    b += taps_[1][j] * w[j];
    c += taps_[2][j] * w[j];
  }
  return std::max({std::abs(a), std::abs(b), std::abs(c)});
}

float SampleWindow::back(int k) const {
  return std::abs(buf_[pos_ + TruePeakFilter::kTaps - k]);
}

float SampleWindow::max_abs() const {
  float m = 0;
  for (int j = 0; j < TruePeakFilter::kTaps; ++j) m = std::max(m, std::abs(buf_[j]));
  return m;
}

void TruePeakMeter::add_frame(float l, float r, bool interpolate) {
  left_.push(l);
  right_.push(r);
  float p = std::max(std::abs(l), std::abs(r));
  if (interpolate)
    p = std::max({p, filter_.between(left_.window()), filter_.between(right_.window())});
  peak_ = std::max(peak_, static_cast<double>(p));
}

void TruePeakMeter::add(const float* stereo, int64_t frames) {
  // A block whose samples (and the window before it) cannot reconstruct
  // above the peak found so far is only taken in.
  float most = std::max(left_.max_abs(), right_.max_abs());
  for (int64_t i = 0; i < 2 * frames; ++i) most = std::max(most, std::abs(stereo[i]));
  const bool interpolate = most * filter_.bound() > peak_;
  for (int64_t i = 0; i < frames; ++i) add_frame(stereo[2 * i], stereo[2 * i + 1], interpolate);
}

void TruePeakMeter::finish() {
  for (int i = 0; i < TruePeakFilter::kDelay; ++i) add_frame(0, 0, true);
}

}  // namespace mk
