// The messages between the frame loop and the audio thread: commands from
// the frame loop to the mixer, reports from the mixer back, each through a
// lock-free single-producer queue. Neither side ever waits: a command that
// finds its queue full waits in the frame side's backlog, a report in the
// mixer's overflow (allocated once).
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "audio/sample.h"
#include "audio/spsc_queue.h"
#include "platform/sound.h"

namespace mk {

struct SamplerCommand {
  enum Type : uint8_t {
    kPlay, kStop, kStopAll, kGain, kPitch, kPause, kResume,
    kSample,  // the sound's samples are `sample` (null: none, it is silent)
    kForget,  // the sound's samples are released; a start waits for new ones
  };
  Type type = kStop;
  bool loop = false;
  SoundId sound = kNoSound;
  InstanceId instance = kNoInstance;
  double value = 0;        // gain or pitch
  int64_t frames = 0;      // fade length
  const Sample* sample = nullptr;
};

struct SamplerReport {
  enum Type : uint8_t {
    kEnded,    // `instance` has ended
    kRetired,  // no voice plays `sample` any more: it may be freed
  };
  Type type = kEnded;
  InstanceId instance = kNoInstance;
  const Sample* sample = nullptr;
};

// Frame side sends, audio side takes.
class CommandQueue {
 public:
  explicit CommandQueue(size_t capacity) : queue_(capacity) {}
  void send(const SamplerCommand& c) {
    flush();
    if (!backlog_.empty() || !queue_.push(c)) backlog_.push_back(c);
  }
  // Moves the backlog on as far as there is room (frame side).
  void flush() {
    while (!backlog_.empty() && queue_.push(backlog_.front())) backlog_.pop_front();
  }
  bool take(SamplerCommand& c) { return queue_.pop(c); }

 private:
  SpscQueue<SamplerCommand> queue_;
  std::deque<SamplerCommand> backlog_;
};

// Audio side posts, frame side takes.
class ReportQueue {
 public:
  explicit ReportQueue(size_t capacity) : queue_(capacity), overflow_(capacity) {}
  void post(const SamplerReport& r) {
    if (overflow_count_ == 0 && queue_.push(r)) return;
    if (overflow_count_ < overflow_.size()) overflow_[overflow_count_++] = r;
  }
  // Reports that found the queue full go first (audio side, once a block).
  void retry() {
    size_t sent = 0;
    while (sent < overflow_count_ && queue_.push(overflow_[sent])) ++sent;
    if (sent == 0) return;
    std::copy(overflow_.begin() + static_cast<long>(sent),
              overflow_.begin() + static_cast<long>(overflow_count_), overflow_.begin());
    overflow_count_ -= sent;
  }
  bool take(SamplerReport& r) { return queue_.pop(r); }

 private:
  SpscQueue<SamplerReport> queue_;
  std::vector<SamplerReport> overflow_;
  size_t overflow_count_ = 0;
};

}  // namespace mk
