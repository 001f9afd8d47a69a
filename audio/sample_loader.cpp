/*
 * Runs one worker thread that loads samples by name and frees samples handed back to it. Callers
 * queue work under the mutex and wake the worker, which drops the lock while it loads or frees;
 * finished loads wait until collect() fetches them. The caller then reports their number through
 * collected(), which is what lowers outstanding().
 */
#include "audio/sample_loader.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mk {

SampleLoader::SampleLoader(SampleSource source, int rate) : source_(std::move(source)), rate_(rate) {}

// Jobs still queued are dropped, but a load already running is waited for by the join.
SampleLoader::~SampleLoader() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// Needs the mutex held; the thread is created by the first request or disposal.
void SampleLoader::start_locked() {
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void SampleLoader::request(SoundId id, std::string name) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back({id, std::move(name)});
    ++outstanding_;
    start_locked();
  }
  wake_.notify_all();
}

void SampleLoader::dispose(std::unique_ptr<Sample> sample) {
  if (!sample) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dispose_.push_back(std::move(sample));
    start_locked();
  }
  wake_.notify_all();
}

void SampleLoader::collect(std::vector<Result>& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& r : done_) out.push_back(std::move(r));
  done_.clear();
}

int SampleLoader::outstanding() {
  std::lock_guard<std::mutex> lock(mutex_);
  return outstanding_;
}

void SampleLoader::collected(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  outstanding_ -= n;
}

// A result is stored under the same lock that lowers busy_, so once this returns true the finished
// loads are ready for collect().
bool SampleLoader::wait_done(std::chrono::steady_clock::time_point until) {
  std::unique_lock<std::mutex> lock(mutex_);
  return wake_done_.wait_until(lock, until, [this] { return jobs_.empty() && busy_ == 0; });
}

void SampleLoader::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || !jobs_.empty() || !dispose_.empty(); });
    if (quit_) return;
    // Freeing goes ahead of loading, so old samples are gone before the next load allocates.
    if (!dispose_.empty()) {
      auto gone = std::move(dispose_);
      dispose_.clear();
      lock.unlock();
      gone.clear();
#if defined(__GLIBC__)
      // Freed sample memory goes back to the system at once: glibc keeps
      // freed heap pages otherwise, and an instrument's samples are
      // megabytes.
      malloc_trim(0);
#endif
      lock.lock();
      continue;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++busy_;
    lock.unlock();
    auto sample = std::make_unique<Sample>();
    bool ok = source_(job.name, rate_, sample.get()) && sample->frames() > 0;
    lock.lock();
    --busy_;
    done_.push_back({job.id, ok ? std::move(sample) : nullptr});
    wake_done_.notify_all();
  }
}

}  // namespace mk
