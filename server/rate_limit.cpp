#include "server/rate_limit.h"

#include <algorithm>

namespace mk::server {

bool RateLimit::take(const std::string& address) {
  if (per_ms_ <= 0) return true;
  auto now = Clock::now();
  auto refill = [&](Bucket& b) {
    double ms = std::chrono::duration<double, std::milli>(now - b.at).count();
    b.tokens = std::min(burst_, b.tokens + ms * per_ms_);
    b.at = now;
  };
  std::lock_guard lock(mutex_);
  if (buckets_.size() >= kMaxAddresses) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      refill(it->second);
      it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
    }
    // Still full: a flood from that many addresses; starting over lets each
    // one a burst, which is better than unbounded memory.
    if (buckets_.size() >= kMaxAddresses) buckets_.clear();
  }
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
  if (!fresh) refill(it->second);
  if (it->second.tokens < 1) return false;
  it->second.tokens -= 1;
  return true;
}

}  // namespace mk::server
