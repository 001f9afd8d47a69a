// The loader thread: turns sound names into samples off the frame loop
// (reading and converting files takes milliseconds), and frees the samples
// the mixer has given back, handing their memory back to the system.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/sample.h"
#include "platform/sound.h"

namespace mk {

// Loads the named sound's samples at `rate`; false when there is none. Runs
// on the loader thread, never in the audio callback.
using SampleSource =
    std::function<bool(const std::string& name, int rate, Sample* out)>;

class SampleLoader {
 public:
  struct Result {
    SoundId id;
    std::unique_ptr<Sample> sample;  // null when missing
  };

  SampleLoader(SampleSource source, int rate);
  ~SampleLoader();
  SampleLoader(const SampleLoader&) = delete;
  SampleLoader& operator=(const SampleLoader&) = delete;

  void request(SoundId id, std::string name);
  // Frees `sample` on the loader thread.
  void dispose(std::unique_ptr<Sample> sample);
  // Moves the finished loads into `out`.
  void collect(std::vector<Result>& out);
  // Jobs requested and not yet collected.
  int outstanding();
  void collected(int n);
  // Waits until no job is queued or running, or until `until`.
  bool wait_done(std::chrono::steady_clock::time_point until);

 private:
  struct Job {
    SoundId id;
    std::string name;
  };

  void start_locked();
  void run();

  SampleSource source_;
  int rate_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable wake_done_;
  std::deque<Job> jobs_;
  std::vector<std::unique_ptr<Sample>> dispose_;
  std::vector<Result> done_;
  int busy_ = 0;
  int outstanding_ = 0;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace mk
