// Per-address rate limits (token buckets): `burst` requests at once, then
// `per_minute` a minute. The buckets live in the database, so that a limit
// holds across all the server processes that share it.
#pragma once

#include <cstdint>
#include <string>

#include "server/database.h"

namespace mk::server {

class RateLimit {
 public:
  // per_minute <= 0 turns the limit off. `kind` names the buckets.
  RateLimit(std::string kind, double per_minute, double burst);

  bool off() const { return per_ms_ <= 0; }
  // Takes one request of `address` within `sql`'s transaction; false when
  // its bucket is empty.
  bool take(Sql& sql, const std::string& address, std::int64_t now_ms) const;
  // Fills the address's bucket again.
  void reset(Sql& sql, const std::string& address) const;

 private:
  std::string kind_;
  double per_ms_, burst_;
};

// Drops the buckets that have filled up again (no row is a full bucket),
// so that the table holds only the addresses that sent lately.
void prune_rate_limits(Database& db, std::int64_t now_ms);

// Milliseconds since 1970.
std::int64_t wall_ms();

}  // namespace mk::server
