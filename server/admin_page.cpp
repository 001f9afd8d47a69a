/*
 * Serves the review page under /admin as HTML built on the server, without scripts. Requests enter
 * through handle, which sets the headers, deals with signing in, then requires a valid session,
 * and for a POST also the form token, before it touches the library. An action answers with a
 * redirect that carries its result as a note, and the GET that follows shows it above the list of
 * pending uploads. The session cookie ties the steps together, since the form token is derived
 * from it.
 */
#include "server/admin_page.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/net.h"
#include "server/codecs.h"
#include "server/form.h"
#include "server/secrets.h"

namespace mk::server {

namespace {

constexpr const char* kCookie = "mk_admin";

constexpr const char* kStyle = R"(<style>
body{font-family:sans-serif;margin:2em;background:#f6f4ef;color:#222}
table{border-collapse:collapse;width:100%}th,td{border-bottom:1px solid #ccc;padding:.4em;text-align:left}
th{background:#e8e2d4}.note{padding:.6em;background:#fff3c4;margin-bottom:1em}
bdo{font-size:1.15em}form{display:inline}button{margin:0 .2em}
</style>)";

// Splits the header at each ';' and returns the first part that starts with the name and '='. For
// "a=1; mk_admin=x" it gives "x", while "mk_admin2=x" does not match. No match gives "", which
// handle then puts to the session check like any other value.
std::string cookie_value(const HttpRequest& req, const std::string& name) {
  std::string all = req.header("cookie");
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

std::string when(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
  return buf;
}

// A song's length as minutes and seconds (uploads are checked to be within
// a day; older rows are held to it here).
std::string length_text(double seconds) {
  // Must come before the clamp, which would let a NaN through to llround, where the result is
  // unspecified.
  if (!std::isfinite(seconds)) seconds = 0;
  long long s = std::llround(std::clamp(seconds, 0.0, 24.0 * 3600));
  // 125.4 seconds round to 125 and give "2:05". Minutes are not carried into hours, so an hour
  // reads "60:00".
  return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}

// Arabic presentation forms (U+FB50..U+FDFF, U+FE70..U+FEFF): a text the
// app shaped for its own left-to-right drawing.
bool is_display_text(std::string_view s) {
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    // Both ranges lie within U+F000..U+FFFF, whose UTF-8 form is three bytes starting with 0xEF.
    // The bytes EF BA 8D give F000 + E80 + D = U+FE8D, which counts. One such character is enough
    // to mark the whole text.
    if (b(0) != 0xEF) continue;
    unsigned cp = ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    if ((cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF)) return true;
  }
  return false;
}

// A title or performer as the app shows it: a shaped text in its stored
// (left-to-right) order, any other text in its reading order.
std::string name_cell(const std::string& text) {
  // bdo forces the stored order on shaped text, which the browser would otherwise reverse. bdi
  // lets other text find its own direction without disturbing the cells around it.
  return is_display_text(text) ? "<bdo dir=\"ltr\">" + html_escape(text) + "</bdo>"
                               : "<bdi>" + html_escape(text) + "</bdi>";
}

}  // namespace

// Both kinds of quote are replaced as well, so the result also fits inside attribute values. Other
// bytes pass unchanged, which keeps UTF-8 text whole. Escape a text once only: a second pass would
// turn "&lt;" into "&amp;lt;".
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

// The note is escaped here, so callers pass plain text. The field name "token" and the form's
// address must match what handle reads.
void AdminPage::login_page(HttpResponse& res, int status, const std::string& note) {
  std::string html = std::string("<!doctype html><html><head><meta charset=\"utf-8\"><title>maqamkeys review</title>") +
                     kStyle + "</head><body><h1>maqamkeys library: review</h1>" +
                     (note.empty() ? "" : "<p class=\"note\">" + html_escape(note) + "</p>") +
                     "<form method=\"post\" action=\"/admin/login\"><label>Admin token "
                     "<input type=\"password\" name=\"token\" id=\"token\" autofocus></label> "
                     "<button type=\"submit\" id=\"login\">Sign in</button></form></body></html>";
  res.text(status, html, "text/html; charset=utf-8");
}

void AdminPage::page(HttpResponse& res, const std::string& note, const std::string& session) {
  auto pending = library_.store().uploads("pending");
  // Each form on the page carries this value in a hidden field, and handle derives it again from
  // the cookie to compare. A new form without it would be refused with 403.
  std::string csrf = AdminSessions::form_token(session);
  std::string rows;
  for (const auto& u : pending) {
    std::string id = std::to_string(u.id);
    auto button = [&](const char* action, const char* label) {
      return std::string("<form method=\"post\" action=\"/admin/") + action + "\"><input type=\"hidden\" name=\"id\" value=\"" +
             id + "\"><input type=\"hidden\" name=\"csrf\" value=\"" + csrf + "\"><button type=\"submit\" id=\"" +
             action + "-" + id + "\">" + label + "</button></form>";
    };
    // Stored text goes through html_escape or name_cell, which escapes it too; a new text column
    // needs the same.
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
  res.text(200, html, "text/html; charset=utf-8");
  // The list holds e-mail addresses and changes with each decision, so the browser is told not to
  // keep a copy.
  res.set_header("Cache-Control", "no-store");
}

bool AdminPage::handle(const HttpRequest& req, HttpResponse& res) {
  const std::string& path = req.path;
  // The slash in the prefix keeps a path such as "/administrator" out. False means the response
  // has not been touched.
  if (path != "/admin" && path.rfind("/admin/", 0) != 0) return false;
  res.set_header("X-Frame-Options", "DENY");
  // Everything is blocked except inline styles, which kStyle needs, and forms sent to this same
  // server. A script or picture added to the page would not load until this is widened.
  res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
  // Tested before any token is compared, so an empty setting turns the page off and is never
  // matched by an empty token.
  if (settings_.admin_token.empty()) {
    res.text(404, "the review page is off: set admin_token");
    return true;
  }
  // Behind a proxy that speaks TLS the cookie goes over TLS only.
  const std::string cookie_flags = std::string("; Path=/admin; HttpOnly; SameSite=Strict") + (req.secure ? "; Secure" : "");
  auto back = [&](const std::string& note) {
    // After a form, the page again (POST, redirect, GET).
    res.text(303, "");
    // The note is encoded because it travels in the query string, with its spaces and full stop.
    res.set_header("Location", note.empty() ? "/admin" : "/admin?note=" + url_encode(note));
  };
  auto done = [] { return true; };
  if (path == "/admin/login" && req.method == "POST") {
    // The attempt is taken before the token is looked at, so once the limit is reached even the
    // right token gets 429.
    if (!library_.store().take(logins_, req.client)) {
      login_page(res, 429, "Too many attempts; wait a minute.");
      return done();
    }
    auto token = form_field(parse_form(req.body), "token");
    if (!token || !same_secret(*token, settings_.admin_token)) {
      login_page(res, 403, "Wrong admin token.");
      return done();
    }
    library_.store().reset(logins_, req.client);
    back("");
    res.set_header("Set-Cookie", std::string(kCookie) + "=" + sessions_.begin() + cookie_flags);
    return done();
  }
  // Signing in is handled above this check because a client doing so has no session yet.
  const std::string session = cookie_value(req, kCookie);
  if (!sessions_.valid(session)) {
    // A GET without a session is simply offered the form with 200; other methods get 403 and their
    // action is not carried out.
    login_page(res, req.method == "GET" ? 200 : 403, req.method == "GET" ? "" : "Sign in first.");
    return done();
  }
  if (path == "/admin" && req.method == "GET") {
    std::string note = req.param("note").value_or("");
    // The note comes from the address, so anyone can write one. The notes made below are shorter
    // than 100 bytes, and a longer one is dropped.
    if (note.size() > 100) note.clear();
    page(res, note, session);
    return done();
  }
  if (req.method == "POST") {
    FormFields form = parse_form(req.body);
    // Covers every POST below, signing out included. A missing field is compared as "".
    if (!same_secret(form_field(form, "csrf").value_or(""), AdminSessions::form_token(session))) {
      login_page(res, 403, "The form has expired; sign in again.");
      return done();
    }
    if (path == "/admin/logout") {
      sessions_.end(session);
      back("");
      // Max-Age=0 makes the browser delete the cookie; the flags repeat the same Path, without
      // which it would not be the same cookie.
      res.set_header("Set-Cookie", std::string(kCookie) + "=; Max-Age=0" + cookie_flags);
      return done();
    }
    // When no id comes out, neither action below matches and the request ends in the 404.
    auto id = plain_number(form_field(form, "id").value_or(""), 1LL << 53);
    if (id && path == "/admin/approve") {
      // An empty result means the upload was no longer pending, for instance when it was decided
      // in another tab; the reviewer gets a note instead of an error.
      auto n = library_.approve(*id);
      back(n ? "Upload " + std::to_string(*id) + " published as song " + std::to_string(*n) + "."
             : "Upload " + std::to_string(*id) + " was not waiting.");
      return done();
    }
    if (id && path == "/admin/reject") {
      back(library_.reject(*id) ? "Upload " + std::to_string(*id) + " rejected."
                                : "Upload " + std::to_string(*id) + " was not waiting.");
      return done();
    }
  }
  // Reached only with a valid session, for an unknown path, a wrong method or a form without a
  // usable id.
  res.text(404, "not found");
  return done();
}

}  // namespace mk::server
