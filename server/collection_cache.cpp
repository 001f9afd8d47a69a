#include "server/collection_cache.h"

#include <chrono>
#include <iostream>

#include "server/publication.h"
#include "server/rate_limit.h"
#include "server/terminal_text.h"

namespace mk::server {

namespace {

// How long the thread waits for a notice before it asks anyway (SQLite
// gives none: there it asks every kAskMs).
constexpr int kAskEveryMs = 1000;
constexpr std::int64_t kPruneEveryMs = 60 * 1000;

}  // namespace

std::shared_ptr<const PublishedCollection> CollectionCache::load(std::int64_t stamp) {
  // One load at a time; a second caller finds it done.
  std::lock_guard one(load_mutex_);
  {
    std::lock_guard lock(mutex_);
    if (cached_ && cached_->stamp == stamp) return cached_;
  }
  auto got = store_.collection();
  if (!got) return nullptr;
  auto fresh = std::make_shared<const PublishedCollection>(std::move(*got));
  std::lock_guard lock(mutex_);
  if (!cached_ || cached_->stamp != fresh->stamp) cached_ = fresh;
  return cached_;
}

std::shared_ptr<const PublishedCollection> CollectionCache::current() {
  auto stamp = store_.collection_stamp();
  if (!stamp) return nullptr;
  {
    std::lock_guard lock(mutex_);
    if (cached_ && cached_->stamp == *stamp) return cached_;
  }
  return load(*stamp);
}

void CollectionCache::watch() {
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
}

void CollectionCache::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

void CollectionCache::run() {
  std::unique_ptr<Database::Listener> listener;
  std::int64_t next_prune = 0;
  while (!stopping_) {
    try {
      if (!listener) listener = store_.database().listen(kCollectionChannel);
      current();
      if (std::int64_t now = wall_ms(); now >= next_prune) {
        prune_rate_limits(store_.database(), now);
        next_prune = now + kPruneEveryMs;
      }
      // Short waits, so that stop() is not kept waiting.
      for (int waited = 0; waited < kAskEveryMs && !stopping_; waited += CollectionCache::kAskMs)
        if (listener->wait(CollectionCache::kAskMs)) break;
    } catch (const std::exception& e) {
      std::cerr << terminal_text(std::string("collection watch: ") + e.what()) << "\n";
      listener.reset();
      for (int i = 0; i < 10 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

}  // namespace mk::server
