/*
 * Lookups on a request's headers and query, and the setters handlers use to fill a reply; repeated
 * names resolve to the first match.
 */
#include "server/http_message.h"

#include "server/form.h"

namespace mk::server {

std::string HttpRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (k == name) return v;
  return "";
}

bool HttpRequest::has_header(std::string_view name) const {
  for (const auto& h : headers)
    if (h.first == name) return true;
  return false;
}

std::optional<std::string> HttpRequest::param(std::string_view name) const {
  if (query.empty()) return std::nullopt;
  // The query is parsed afresh on every call, so a handler that needs many fields pays for it each
  // time.
  return form_field(parse_form(query), name);
}

void HttpResponse::text(int code, std::string text, std::string type) {
  status = code;
  content_type = std::move(type);
  body = std::make_shared<const std::string>(std::move(text));
  // Cleared in case bytes() ran earlier on this reply: a text must not be cut to a Range. Headers
  // already set stay.
  byte_ranges = false;
}

void HttpResponse::bytes(std::shared_ptr<const std::string> data, std::string type) {
  status = 200;
  content_type = std::move(type);
  body = std::move(data);
  byte_ranges = true;
}

void HttpResponse::set_header(std::string name, std::string value) {
  // Names are compared byte for byte, so "Vary" and "vary" would become two entries.
  for (auto& h : headers)
    if (h.first == name) {
      h.second = std::move(value);
      return;
    }
  headers.emplace_back(std::move(name), std::move(value));
}

}  // namespace mk::server
