// The master stage of every output: the master gain, then a look-ahead
// true-peak limiter that keeps the output at or under its ceiling. Real-time
// safe: all memory is taken at construction; process() never allocates,
// locks or waits.
//
// How it holds the ceiling: for every frame it finds the gain that brings
// the frame's true peak (its samples and the three places after it, by 4x
// oversampling) to the ceiling; the gain applied is the smallest such gain
// of the coming look-ahead and the hold time, let back up exponentially, and
// then averaged over the look-ahead so that the gain never steps. The
// average of values that are each no larger than the frame's own need is no
// larger either, so the frame leaves at or under the ceiling. A block that
// cannot reach the ceiling while the gain is at rest costs only its delay.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/output_levels.h"
#include "audio/true_peak.h"

namespace mk {

class Limiter {
 public:
  Limiter(const MasterSettings& settings, int rate);

  // Applies the master gain and the limiter to `frames` stereo frames in
  // place; the output is latency() frames late.
  void process(float* stereo, int frames);

  int latency() const { return delay_; }
  // The limiter's gain on the latest frame (1: at rest).
  float gain() const { return static_cast<float>(box_sum_ / attack_); }

 private:
  void process_frame(float* frame, bool hot);
  float need(bool hot) const;

  float master_ = 1;
  float ceiling_ = 1;
  int delay_ = 1;       // frames of look-ahead
  int attack_ = 1;      // frames the gain's average spans
  int window_ = 1;      // frames the smallest need is held over
  double release_ = 0;  // share of the way back up per frame
  TruePeakFilter filter_;
  SampleWindow left_, right_;

  // The delayed signal.
  std::vector<float> line_;
  int line_pos_ = 0;

  // The smallest need over the window: a ring of (need, frame) rising from
  // front to back.
  std::vector<float> min_need_;
  std::vector<int64_t> min_frame_;
  int min_front_ = 0, min_count_ = 0;

  // In double: a float's steps near 1 are coarser than the release's.
  double held_ = 1;               // after the hold and release
  std::vector<double> recent_;    // the last attack_ values of held_
  int recent_pos_ = 0;
  double box_sum_ = 1;            // their sum
  int at_rest_ = 0;               // frames in a row with held_ at 1
  bool idle_ = true;              // gain 1 and nothing pending
  int64_t frame_ = 0;
};

}  // namespace mk
