#include "audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace mk {

namespace {

// Where the release stops creeping towards 1 and snaps to it (-0.001 dB,
// a step no one hears, smoothed by the attack's average besides).
constexpr double kAtRest = 1.0 - 1e-4;

}  // namespace

Limiter::Limiter(const MasterSettings& settings, int rate) {
  master_ = static_cast<float>(db_to_gain(settings.gain_db));
  ceiling_ = static_cast<float>(db_to_gain(settings.ceiling_dbtp));
  auto frames = [&](double ms) { return static_cast<int>(std::lround(std::max(0.0, ms) * rate / 1000)); };
  // A frame's need is known kDelay frames after it; the rest of the delay is
  // the attack, over which the gain's average moves.
  delay_ = std::max(TruePeakFilter::kDelay + 2, frames(settings.lookahead_ms));
  attack_ = delay_ - (TruePeakFilter::kDelay - 1);
  window_ = attack_ + 1 + frames(settings.hold_ms);
  const double release_frames = std::max(1.0, settings.release_ms * rate / 1000);
  release_ = 1 - std::exp(-1 / release_frames);
  line_.assign(2 * static_cast<size_t>(delay_), 0.0f);
  min_need_.assign(static_cast<size_t>(window_) + 1, 1.0f);
  min_frame_.assign(static_cast<size_t>(window_) + 1, 0);
  recent_.assign(static_cast<size_t>(attack_), 1.0);
  box_sum_ = attack_;
}

float Limiter::need(bool hot) const {
  if (!hot) return 1;
  // The frame kDelay back, the next one and the three places between them.
  constexpr int d = TruePeakFilter::kDelay;
  const float p = std::max({left_.back(d), left_.back(d - 1), right_.back(d), right_.back(d - 1),
                            filter_.between(left_.window()), filter_.between(right_.window())});
  return p > ceiling_ ? ceiling_ / p : 1.0f;
}

void Limiter::process_frame(float* f, bool hot) {
  left_.push(f[0]);
  right_.push(f[1]);
  const float s = need(hot);

  // The smallest need of the window.
  const int cap = window_ + 1;
  while (min_count_ > 0) {
    const int back = (min_front_ + min_count_ - 1) % cap;
    if (min_need_[static_cast<size_t>(back)] < s) break;
    --min_count_;
  }
  const int at = (min_front_ + min_count_) % cap;
  min_need_[static_cast<size_t>(at)] = s;
  min_frame_[static_cast<size_t>(at)] = frame_;
  ++min_count_;
  while (min_frame_[static_cast<size_t>(min_front_)] <= frame_ - window_) {
    min_front_ = (min_front_ + 1) % cap;
    --min_count_;
  }
  const float m = min_need_[static_cast<size_t>(min_front_)];

  // Down at once, back up exponentially; never above the need.
  if (m < held_) {
    held_ = m;
  } else {
    held_ += (m - held_) * release_;
    if (m == 1.0f && held_ > kAtRest) held_ = 1.0;
  }

  // The average over the attack.
  double& oldest = recent_[static_cast<size_t>(recent_pos_)];
  box_sum_ += held_ - oldest;
  oldest = held_;
  recent_pos_ = (recent_pos_ + 1) % attack_;
  const float g = std::min(1.0f, static_cast<float>(box_sum_ / attack_));

  if (held_ == 1.0 && m == 1.0f) {
    if (++at_rest_ >= attack_) {
      idle_ = true;
      box_sum_ = attack_;  // every recent value is 1: no drift carried on
    }
  } else {
    at_rest_ = 0;
    idle_ = false;
  }

  float* d = &line_[2 * static_cast<size_t>(line_pos_)];
  const float l = d[0], r = d[1];
  d[0] = f[0];
  d[1] = f[1];
  line_pos_ = line_pos_ + 1 == delay_ ? 0 : line_pos_ + 1;
  f[0] = l * g;
  f[1] = r * g;
  ++frame_;
}

void Limiter::process(float* stereo, int frames) {
  if (!stereo || frames <= 0) return;
  float most = std::max(left_.max_abs(), right_.max_abs());
  for (int i = 0; i < 2 * frames; ++i) {
    stereo[i] *= master_;
    most = std::max(most, std::abs(stereo[i]));
  }
  // Nothing in or before this block can reach the ceiling.
  const bool hot = most * filter_.bound() > ceiling_;
  if (!hot && idle_) {
    for (int i = 0; i < frames; ++i) {
      float* f = stereo + 2 * i;
      left_.push(f[0]);
      right_.push(f[1]);
      float* d = &line_[2 * static_cast<size_t>(line_pos_)];
      std::swap(d[0], f[0]);
      std::swap(d[1], f[1]);
      line_pos_ = line_pos_ + 1 == delay_ ? 0 : line_pos_ + 1;
    }
    frame_ += frames;
    return;
  }
  for (int i = 0; i < frames; ++i) process_frame(stereo + 2 * i, hot);
}

}  // namespace mk
