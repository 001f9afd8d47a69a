/*
 * Keeps each session as a database row with the token's digest and an expiry time. Starting,
 * checking and ending a session all hash the token first, since the row can be found only by that
 * digest.
 */
#include "server/admin_sessions.h"

#include "server/rate_limit.h"
#include "server/secrets.h"

namespace mk::server {

std::string AdminSessions::begin() {
  std::string token = random_token();
  const std::int64_t now = wall_ms();
  db_.transaction([&](Sql& sql) {
    // Clearing expired rows here, at each sign-in, keeps the table small without a separate job.
    sql.query("DELETE FROM sessions WHERE expires_ms < $1", {now});
    sql.query("INSERT INTO sessions (id, expires_ms) VALUES ($1, $2)", {sha256_hex(token), now + kLifetimeMs});
  });
  return token;
}

bool AdminSessions::valid(const std::string& token) {
  // A token is 64 hex digits; anything else is no session, without asking.
  if (token.size() != 64 || token.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
  bool found = false;
  db_.read([&](Sql& sql) {
    found = !sql.query("SELECT id FROM sessions WHERE id = $1 AND expires_ms >= $2", {sha256_hex(token), wall_ms()})
                 .empty();
  });
  return found;
}

void AdminSessions::end(const std::string& token) {
  db_.transaction([&](Sql& sql) { sql.query("DELETE FROM sessions WHERE id = $1", {sha256_hex(token)}); });
}

// Derived from the token alone, so nothing more is stored and one session has the same form token
// throughout.
std::string AdminSessions::form_token(const std::string& token) { return sha256_hex("maqamkeys-server form " + token); }

}  // namespace mk::server
