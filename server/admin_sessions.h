// Sign-in sessions of the review page: a random token in the browser's
// cookie, kept in the database only as its digest (a copy of the database
// signs no one in), shared by every server process and ended by sign-out.
#pragma once

#include <cstdint>
#include <string>

#include "server/database.h"

namespace mk::server {

class AdminSessions {
 public:
  // A session lasts this long after its sign-in.
  static constexpr std::int64_t kLifetimeMs = 12 * 3600 * 1000;

  explicit AdminSessions(Database& db) : db_(db) {}
  // A new session's token.
  std::string begin();
  bool valid(const std::string& token);
  void end(const std::string& token);
  // The form token of a session: it proves a form came from the page.
  static std::string form_token(const std::string& token);

 private:
  Database& db_;
};

}  // namespace mk::server
