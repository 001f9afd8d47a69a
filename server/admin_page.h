// The review page /admin: the uploads waiting for review with their title,
// performer, instruments, maqam, length and key count, and a button to
// approve or reject each. It asks for the admin token (a setting, never the
// access value) once and then keeps a session cookie that is derived from
// the token; the page is off when no token is set.
#pragma once

#include <httplib.h>

#include <string>

#include "server/library.h"
#include "server/rate_limit.h"
#include "server/settings.h"

namespace mk::server {

class AdminPage {
 public:
  AdminPage(Library& library, const Settings& settings) : library_(library), settings_(settings) {}

  // Sign-in attempts of one address: enough for typing mistakes, too few
  // to guess a token of 12 characters or more.
  static constexpr double kLoginsPerMinute = 5, kLoginBurst = 10;
  // true when the path is the page's and the reply was set.
  bool handle(const httplib::Request& req, const std::string& body, httplib::Response& res);

 private:
  bool signed_in(const httplib::Request& req) const;
  std::string secret(const char* purpose) const;
  void page(httplib::Response& res, const std::string& note);
  void login_page(httplib::Response& res, int status, const std::string& note);

  Library& library_;
  const Settings& settings_;
  RateLimit logins_{kLoginsPerMinute, kLoginBurst};
};

// Text for HTML: & < > " ' escaped.
std::string html_escape(std::string_view text);

}  // namespace mk::server
