// The packed collection as this process serves it: the published one, held
// in memory and shared by every download in flight, with its stamp. Each
// stamp request and download asks the database for the published stamp
// (one small row, read without locking out writers) and is answered from
// the collection of that stamp, so that no process tells a stamp that the
// collection it serves does not hold. A thread loads a new collection as
// soon as one is announced (PostgreSQL's LISTEN; on SQLite by asking every
// kAskMs), so that requests seldom wait for it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "server/library_store.h"

namespace mk::server {

class CollectionCache {
 public:
  explicit CollectionCache(LibraryStore& store) : store_(store) {}
  ~CollectionCache() { stop(); }

  // How often the thread looks without a notice.
  static constexpr int kAskMs = 200;

  // The published collection; nothing when none is built yet.
  std::shared_ptr<const PublishedCollection> current();

  // Starts the thread that refreshes the collection on a notice; it also
  // drops rate-limit buckets that have filled up again, once a minute.
  void watch();
  void stop();

 private:
  std::shared_ptr<const PublishedCollection> load(std::int64_t stamp);
  void run();

  LibraryStore& store_;
  std::mutex mutex_, load_mutex_;
  std::shared_ptr<const PublishedCollection> cached_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
};

}  // namespace mk::server
