// A sound's sample data as the mixer plays it: frames at the engine's output
// rate, mono or stereo interleaved, with an optional loop region. The values
// are floats, or 16-bit integers as a 16-bit file holds them (half the
// memory; the mixer scales them by 1/32768 as it reads them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mk {

struct Sample {
  int channels = 1;              // 1 or 2
  std::vector<float> data;       // frames() * channels values, interleaved
  std::vector<int16_t> pcm16;    // or these, when `data` is empty
  // Loop region [loop_start, loop_end) played over and over by a looping
  // instance; a looping instance first plays from 0 up to loop_end. The
  // frames after loop_end are played only by a one-shot instance (a release
  // tail). loop_end == 0 means the whole sample loops.
  int64_t loop_start = 0;
  int64_t loop_end = 0;

  bool is_pcm16() const { return data.empty() && !pcm16.empty(); }
  int64_t frames() const {
    if (channels <= 0) return 0;
    return static_cast<int64_t>(is_pcm16() ? pcm16.size() : data.size()) / channels;
  }
  // Bytes of sample data held.
  size_t bytes() const { return data.size() * sizeof(float) + pcm16.size() * sizeof(int16_t); }
  // The loop region with the defaults resolved and clamped to the data.
  int64_t loop_begin() const;
  int64_t loop_finish() const;
};

inline int64_t Sample::loop_finish() const {
  int64_t n = frames();
  return (loop_end <= 0 || loop_end > n) ? n : loop_end;
}

inline int64_t Sample::loop_begin() const {
  int64_t e = loop_finish();
  return (loop_start < 0 || loop_start >= e) ? 0 : loop_start;
}

}  // namespace mk
