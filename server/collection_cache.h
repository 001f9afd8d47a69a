// The packed collection as this process serves it: the published one, held
// in memory and shared by every download in flight. A download asks the
// database for the published stamp (one small row) and gets the collection
// of that stamp, never an older one; a thread loads a new collection as
// soon as one is announced (PostgreSQL's LISTEN, or asking every second on
// SQLite), so that downloads seldom wait for it.
#pragma once

#include <atomic>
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
