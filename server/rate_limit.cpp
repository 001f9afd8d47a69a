/*
 * Keeps each token bucket as one row of the limits table. take refills the row by the time passed
 * since at_ms, spends a token if a whole one is there, and stores the moment the bucket will be
 * full. prune_rate_limits deletes rows by that moment, so both must be given times of the same
 * clock.
 */
#include "server/rate_limit.h"

#include <chrono>

namespace mk::server {

RateLimit::RateLimit(std::string kind, double per_minute, double burst)
    : kind_(std::move(kind)), per_ms_(per_minute / 60000.0), burst_(burst) {}

bool RateLimit::take(Sql& sql, const std::string& address, std::int64_t now_ms) const {
  // Leaving here also keeps a rate of zero out of the divisions by per_ms_ below.
  if (off()) return true;
  // R: the bucket refilled up to now, at most the burst. One statement, so
  // that two processes never both take the last token.
  const std::string r =
      "(CASE WHEN limits.tokens + ($4 - limits.at_ms) * CAST($6 AS DOUBLE PRECISION) > CAST($3 AS DOUBLE PRECISION) "
      "THEN CAST($3 AS DOUBLE PRECISION) ELSE limits.tokens + ($4 - limits.at_ms) * CAST($6 AS DOUBLE PRECISION) END)";
  // A refused request costs nothing and keeps its refill: at 60 a minute, an empty bucket asked
  // again after 500 ms stores 0.5 tokens.
  const std::string left = "(CASE WHEN " + r + " >= 1 THEN " + r + " - 1 ELSE " + r + " END)";
  auto rows = sql.query(
      "INSERT INTO limits (kind, address, tokens, at_ms, full_ms, allowed) "
      "VALUES ($1, $2, CAST($3 AS DOUBLE PRECISION) - 1, $4, $5, 1) "
      "ON CONFLICT (kind, address) DO UPDATE SET tokens = " + left + ", allowed = CASE WHEN " + r +
          " >= 1 THEN 1 ELSE 0 END, at_ms = $4, full_ms = CAST($4 + (CAST($3 AS DOUBLE PRECISION) - " + left +
          ") / CAST($6 AS DOUBLE PRECISION) AS BIGINT) RETURNING allowed",
      {kind_, address, burst_, now_ms, now_ms + static_cast<std::int64_t>(1 / per_ms_) + 1, per_ms_});
  return !rows.empty() && rows[0][0] == "1";
}

void RateLimit::reset(Sql& sql, const std::string& address) const {
  sql.query("DELETE FROM limits WHERE kind = $1 AND address = $2", {kind_, address});
}

void prune_rate_limits(Database& db, std::int64_t now_ms) {
  db.transaction([&](Sql& sql) { sql.query("DELETE FROM limits WHERE full_ms < $1", {now_ms}); });
}

std::int64_t wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace mk::server
