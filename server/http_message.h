// A request as the handlers see it and the reply they give, apart from the
// HTTP library that reads and writes them (http_connection.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mk::server {

struct HttpRequest {
  std::string method;  // "GET", "POST" ...
  std::string target;  // as sent
  std::string path;    // the target before "?", percent-decoded
  std::string query;   // after "?"; "" when none
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  std::string client;   // the client's address: the peer's, or the one a trusted proxy forwarded
  bool secure = false;  // sent over TLS to a trusted proxy

  // The first header of that lower-case name; "" when there is none.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
  // A field of the query, percent-decoded.
  std::optional<std::string> param(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::shared_ptr<const std::string> body = std::make_shared<const std::string>();
  std::vector<std::pair<std::string, std::string>> headers;
  // The body is a file's bytes: a Range request gets the range it names.
  bool byte_ranges = false;

  void text(int code, std::string text, std::string type = "text/plain; charset=utf-8");
  void bytes(std::shared_ptr<const std::string> data, std::string type);
  void set_header(std::string name, std::string value);
};

}  // namespace mk::server
