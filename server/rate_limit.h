// Per-address rate limits (token buckets): `burst` requests at once, then
// `per_minute` a minute. Each server process keeps its own buckets.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace mk::server {

class RateLimit {
 public:
  // per_minute <= 0 turns the limit off.
  RateLimit(double per_minute, double burst) : per_ms_(per_minute / 60000.0), burst_(burst) {}

  // Takes one request of `address`; false when its bucket is empty.
  bool take(const std::string& address);

 private:
  using Clock = std::chrono::steady_clock;
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  // Addresses kept at most; past this, buckets that have filled up again
  // (that would allow a burst anyway) are dropped, so memory stays bounded
  // however many addresses send.
  static constexpr size_t kMaxAddresses = 100000;

  double per_ms_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace mk::server
