// True peak: the level of a signal between its samples, found by 4x
// oversampling (windowed-sinc interpolation at the three places between two
// samples). Samples that stay under full scale can still reconstruct above
// it in a player's converter; the limiter and the export hold the true peak.
#pragma once

#include <cstdint>

namespace mk {

// The interpolation filter, and a window of one channel's recent samples.
class TruePeakFilter {
 public:
  static constexpr int kTaps = 16;
  // The values between x[n - kDelay] and x[n - kDelay + 1] are known once
  // x[n] has come.
  static constexpr int kDelay = kTaps / 2;

  TruePeakFilter();
  // The largest |value| of the three places between the window's samples
  // kDelay - 1 and kDelay back from its newest one.
  float between(const float* window) const;
  // No interpolated value exceeds the window's largest |sample| times this.
  float bound() const { return bound_; }

 private:
  float taps_[3][kTaps];
  float bound_ = 1;
};

// The last kTaps samples of one channel, oldest first, kept contiguous.
class SampleWindow {
 public:
  void push(float x) {
    pos_ = (pos_ + 1) & (TruePeakFilter::kTaps - 1);
    buf_[pos_] = x;
    buf_[pos_ + TruePeakFilter::kTaps] = x;
  }
  // x[n - kTaps + 1] .. x[n], n the newest.
  const float* window() const { return buf_ + pos_ + 1; }
  // |x[n - k]|.
  float back(int k) const;
  float max_abs() const;

 private:
  float buf_[2 * TruePeakFilter::kTaps] = {};
  int pos_ = TruePeakFilter::kTaps - 1;
};

// Measures the true peak of a stereo signal fed block by block.
class TruePeakMeter {
 public:
  void add(const float* stereo, int64_t frames);
  // The places after the last sample (the filter's tail); call once at the
  // end, before peak().
  void finish();
  // Linear; 0 for silence.
  double peak() const { return peak_; }

 private:
  void add_frame(float l, float r, bool interpolate);

  TruePeakFilter filter_;
  SampleWindow left_, right_;
  double peak_ = 0;
};

}  // namespace mk
