/*
 * Serves the review page as plain HTML forms, without scripts. handle passes each request through
 * fixed gates: path, page switched on, sign-in, session cookie, then the form secret for every
 * POST after sign-in. Only then does it approve, reject or sign out, and it answers with a
 * redirect to the list that page builds from the pending uploads. The cookie and the form secret
 * are both recomputed from the admin token by secret, so no session table is kept.
 */
#include "server/admin_page.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cmath>
#include <ctime>

#include "platform/net.h"
#include "server/form.h"

namespace mk::server {

namespace {

// Set at sign-in, read by signed_in and cleared at sign-out, so the three must use the same name.
constexpr const char* kCookie = "mk_admin";

// Kept inline because the Content-Security-Policy set in handle allows inline styles and no
// stylesheet from a URL.
constexpr const char* kStyle = R"(<style>
body{font-family:sans-serif;margin:2em;background:#f6f4ef;color:#222}
table{border-collapse:collapse;width:100%}th,td{border-bottom:1px solid #ccc;padding:.4em;text-align:left}
th{background:#e8e2d4}.note{padding:.6em;background:#fff3c4;margin-bottom:1em}
bdo{font-size:1.15em}form{display:inline}button{margin:0 .2em}
</style>)";

// Two lower-case digits a byte, high half first: 0xA7 gives "a7". The result needs no escaping in
// a cookie or an HTML attribute.
std::string hex(const unsigned char* p, unsigned n) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < n; ++i) {
    out += d[p[i] >> 4];
    out += d[p[i] & 15];
  }
  return out;
}

// Splits the header at ";" and drops the spaces before each part. The name is matched together
// with its "=", so "mk_admin2=x" is not taken for mk_admin. The first match wins; no match gives
// "".
std::string cookie_value(const httplib::Request& req, const std::string& name) {
  std::string all = req.get_header_value("Cookie");
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find(';', at);
    if (end == std::string::npos) end = all.size();
    std::string part = all.substr(at, end - at);
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
    at = end + 1;
  }
  return "";
}

// Formats seconds since the Unix epoch in UTC, whatever the server's time zone. gmtime_r fills the
// local tm, so threads do not share a buffer.
std::string when(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
  return buf;
}

// A song's length as minutes and seconds.
std::string length_text(double seconds) {
  // Rounded before the split, so 59.6 becomes 60 and shows as "1:00", not "0:60". Negative lengths
  // show as "0:00".
  long long s = std::llround(std::max(0.0, seconds));
  return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}

// Arabic presentation forms (U+FB50..U+FDFF, U+FE70..U+FEFF): a text the
// app shaped for its own left-to-right drawing.
bool is_display_text(std::string_view s) {
  // Both ranges lie in U+F000..U+FFFF, whose three-byte UTF-8 forms start with 0xEF, so other
  // bytes are skipped. One such character is enough.
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    if (b(0) != 0xEF) continue;
    // EF BA 8D gives 0xF000 + 0xE80 + 0x0D = U+FE8D, which is in the second range.
    unsigned cp = ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    if ((cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF)) return true;
  }
  return false;
}

// A title or performer as the app shows it: a shaped text in its stored
// (left-to-right) order, any other text in its reading order.
std::string name_cell(const std::string& text) {
  // Without bdo the browser would reorder the shaped Arabic letters a second time; bdi keeps a
  // right-to-left name from disturbing the text around it.
  return is_display_text(text) ? "<bdo dir=\"ltr\">" + html_escape(text) + "</bdo>"
                               : "<bdi>" + html_escape(text) + "</bdi>";
}

}  // namespace

// Works character by character, so the "&" of an inserted entity is not escaped again. With both
// quotes covered, the result also fits inside a quoted attribute.
std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// HMAC-SHA256 keyed with the admin token over a fixed prefix and the purpose, as 64 hex digits.
// Different purposes give unrelated values, so the form secret printed in the page does not reveal
// the cookie's. A new admin token makes old cookies and open forms invalid.
std::string AdminPage::secret(const char* purpose) const {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  std::string msg = std::string("maqamkeys-server ") + purpose;
  HMAC(EVP_sha256(), settings_.admin_token.data(), static_cast<int>(settings_.admin_token.size()),
       reinterpret_cast<const unsigned char*>(msg.data()), msg.size(), mac, &len);
  return hex(mac, len);
}

// A missing cookie reads as "", which cannot equal the 64 digits.
bool AdminPage::signed_in(const httplib::Request& req) const {
  return same_secret(cookie_value(req, kCookie), secret("session"));
}

// The caller picks the status: 200 for a first visit, 403 for a refusal, 429 for too many
// attempts.
void AdminPage::login_page(httplib::Response& res, int status, const std::string& note) {
  std::string html = std::string("<!doctype html><html><head><meta charset=\"utf-8\"><title>maqamkeys review</title>") +
                     kStyle + "</head><body><h1>maqamkeys library: review</h1>" +
                     (note.empty() ? "" : "<p class=\"note\">" + html_escape(note) + "</p>") +
                     "<form method=\"post\" action=\"/admin/login\"><label>Admin token "
                     "<input type=\"password\" name=\"token\" id=\"token\" autofocus></label> "
                     "<button type=\"submit\" id=\"login\">Sign in</button></form></body></html>";
  res.status = status;
  res.set_content(html, "text/html; charset=utf-8");
}

// Builds the whole list in one string. Text from an upload goes through html_escape or name_cell;
// a new text column must do the same.
void AdminPage::page(httplib::Response& res, const std::string& note) {
  auto pending = library_.store().uploads("pending");
  std::string csrf = secret("form");
  std::string rows;
  for (const auto& u : pending) {
    std::string id = std::to_string(u.id);
    // Every button is a small form of its own, carrying the upload's id and the form secret. For
    // upload 12 the buttons get the ids "approve-12" and "reject-12".
    auto button = [&](const char* action, const char* label) {
      return std::string("<form method=\"post\" action=\"/admin/") + action + "\"><input type=\"hidden\" name=\"id\" value=\"" +
             id + "\"><input type=\"hidden\" name=\"csrf\" value=\"" + csrf + "\"><button type=\"submit\" id=\"" +
             action + "-" + id + "\">" + label + "</button></form>";
    };
    rows += "<tr id=\"upload-" + id + "\"><td>" + id + "</td><td>" + when(u.received_at) + "</td><td class=\"title\">" +
            name_cell(u.title) + "</td><td>" + name_cell(u.performer) + "</td><td>" + html_escape(u.country) + "</td><td>" +
            html_escape(u.instruments) + "</td><td>" + html_escape(u.maqam) + "</td><td>" + length_text(u.seconds) +
            "</td><td>" + std::to_string(u.presses) + "</td><td>" + html_escape(u.mail) + "</td><td>" +
            button("approve", "Approve") + button("reject", "Reject") + "</td></tr>";
  }
  std::string html =
      std::string("<!doctype html><html><head><meta charset=\"utf-8\"><title>maqamkeys review</title>") + kStyle +
      "</head><body><h1>maqamkeys library: review</h1>" +
      (note.empty() ? "" : "<p class=\"note\" id=\"note\">" + html_escape(note) + "</p>") + "<p>" +
      std::to_string(pending.size()) + " waiting for review, " + std::to_string(library_.store().song_count()) +
      " published.</p>" +
      (pending.empty() ? "<p id=\"empty\">Nothing waits for review.</p>"
                       : "<table id=\"pending\"><tr><th>#</th><th>received</th><th>title</th><th>performer</th>"
                         "<th>country</th><th>instruments</th><th>maqam</th><th>length</th><th>keys</th>"
                         "<th>e-mail</th><th></th></tr>" +
                             rows + "</table>") +
      "<form method=\"post\" action=\"/admin/logout\"><input type=\"hidden\" name=\"csrf\" value=\"" + csrf +
      "\"><button type=\"submit\">Sign out</button></form></body></html>";
  res.status = 200;
  // The page holds e-mail addresses and the form secret, so browsers are told not to keep a copy.
  res.set_header("Cache-Control", "no-store");
  res.set_content(html, "text/html; charset=utf-8");
}

// False leaves the request to the caller, with nothing set in the reply. In all other cases the
// reply is complete, errors included.
bool AdminPage::handle(const httplib::Request& req, const std::string& body, httplib::Response& res) {
  const std::string& path = req.path;
  // The slash in the prefix keeps a path such as "/administrator" out.
  if (path != "/admin" && path.rfind("/admin/", 0) != 0) return false;
  res.set_header("X-Frame-Options", "DENY");
  res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
  if (settings_.admin_token.empty()) {
    res.status = 404;
    res.set_content("the review page is off: set admin_token", "text/plain; charset=utf-8");
    return true;
  }
  auto back = [&](const std::string& note) {
    // After a form, the page again (POST, redirect, GET).
    res.status = 303;
    res.set_header("Location", note.empty() ? "/admin" : "/admin?note=" + url_encode(note));
  };
  if (path == "/admin/login" && req.method == "POST") {
    // Counted before the token is looked at, so right and wrong attempts use up the same
    // allowance.
    if (!logins_.take(req.remote_addr)) {
      login_page(res, 429, "Too many attempts; wait a minute.");
      return true;
    }
    auto token = form_field(parse_form(body), "token");
    if (!token || !same_secret(*token, settings_.admin_token)) {
      login_page(res, 403, "Wrong admin token.");
      return true;
    }
    // Path=/admin sends the cookie back only to this page, HttpOnly hides it from scripts, and
    // SameSite=Strict keeps it off requests that come from other sites. Without Max-Age it ends
    // with the browser session.
    res.set_header("Set-Cookie", std::string(kCookie) + "=" + secret("session") +
                                     "; Path=/admin; HttpOnly; SameSite=Strict");
    back("");
    return true;
  }
  // Everything below needs the session cookie, so new actions belong after this check.
  if (!signed_in(req)) {
    login_page(res, req.method == "GET" ? 200 : 403, req.method == "GET" ? "" : "Sign in first.");
    return true;
  }
  if (path == "/admin" && req.method == "GET") {
    std::string note = req.get_param_value("note");
    // The note comes from the address, so anyone can write one; a long one is dropped, and page
    // escapes the rest.
    if (note.size() > 100) note.clear();
    page(res, note);
    return true;
  }
  if (req.method == "POST") {
    FormFields form = parse_form(body);
    // Checked before the path, so sign-out needs the form secret too. A missing field counts as ""
    // and fails.
    if (!same_secret(form_field(form, "csrf").value_or(""), secret("form"))) {
      login_page(res, 403, "The form has expired; sign in again.");
      return true;
    }
    if (path == "/admin/logout") {
      // Max-Age=0 makes the browser delete the cookie; the path has to match the one it was set
      // with.
      res.set_header("Set-Cookie", std::string(kCookie) + "=; Path=/admin; Max-Age=0; HttpOnly; SameSite=Strict");
      back("");
      return true;
    }
    // An id that is not a plain number leaves this empty, and the request ends in the 404 below.
    auto id = plain_number(form_field(form, "id").value_or(""), 1LL << 53);
    if (id && path == "/admin/approve") {
      auto n = library_.approve(*id);
      back(n ? "Upload " + std::to_string(*id) + " published as song " + std::to_string(*n) + "."
             : "Upload " + std::to_string(*id) + " was not waiting.");
      return true;
    }
    if (id && path == "/admin/reject") {
      back(library_.reject(*id) ? "Upload " + std::to_string(*id) + " rejected."
                                : "Upload " + std::to_string(*id) + " was not waiting.");
      return true;
    }
  }
  res.status = 404;
  res.set_content("not found", "text/plain; charset=utf-8");
  return true;
}

}  // namespace mk::server
