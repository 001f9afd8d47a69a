// The review page /admin: the uploads waiting for review with their title,
// performer, instruments, maqam, length and key count, and a button to
// approve or reject each. It asks for the admin token (a setting, never the
// access value) once and then keeps a session (admin_sessions.h) that
// sign-out ends; the page is off when no token is set.
#pragma once

#include <string>

#include "server/admin_sessions.h"
#include "server/http_message.h"
#include "server/library.h"
#include "server/rate_limit.h"
#include "server/settings.h"

namespace mk::server {

class AdminPage {
 public:
  AdminPage(Library& library, const Settings& settings)
      : library_(library), settings_(settings), sessions_(library.database()) {}

  // Wrong sign-ins of one address: enough for typing mistakes, too few to
  // guess a token of 12 characters or more. A right one starts the address
  // afresh; other addresses are not held up by it.
  static constexpr double kLoginsPerMinute = 5, kLoginBurst = 10;
  // The largest form the page sends.
  static constexpr size_t kMaxFormBytes = 4096;
  // true when the path is the page's and the reply was set.
  bool handle(const HttpRequest& req, HttpResponse& res);

 private:
  void page(HttpResponse& res, const std::string& note, const std::string& session);
  void login_page(HttpResponse& res, int status, const std::string& note);

  Library& library_;
  const Settings& settings_;
  AdminSessions sessions_;
  RateLimit logins_{"login", kLoginsPerMinute, kLoginBurst};
};

// Text for HTML: & < > " ' escaped.
std::string html_escape(std::string_view text);

}  // namespace mk::server
