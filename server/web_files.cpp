#include "server/web_files.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "platform/storage.h"

namespace mk::server {

namespace fs = std::filesystem;

const char* content_type_of(const std::string& name) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
      {".json", "application/json"}, {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"}, {".data", "application/octet-stream"}, {".png", "image/png"},
      {".jpg", "image/jpeg"}, {".svg", "image/svg+xml"}, {".webp", "image/webp"}, {".ico", "image/x-icon"},
      {".ogg", "audio/ogg"}, {".wav", "audio/wav"}, {".txt", "text/plain; charset=utf-8"},
      {".ini", "text/plain; charset=utf-8"}, {".zip", "application/zip"}, {".ttf", "font/ttf"},
  };
  for (const auto& [ext, type] : kTypes) {
    std::string_view e(ext);
    if (name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return type;
  }
  return "application/octet-stream";
}

bool accepts_encoding(std::string_view accept, std::string_view coding) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  bool allowed = false, named = false;
  while (!accept.empty()) {
    const size_t comma = accept.find(',');
    std::string_view item = accept.substr(0, comma);
    accept = comma == std::string_view::npos ? std::string_view() : accept.substr(comma + 1);
    const size_t semi = item.find(';');
    const std::string_view name = trim(item.substr(0, semi));
    bool refused = false;
    if (semi != std::string_view::npos) {
      std::string_view q = trim(item.substr(semi + 1));
      if (q.size() >= 2 && (q[0] == 'q' || q[0] == 'Q') && q[1] == '=') {
        q = trim(q.substr(2));
        refused = !q.empty() && q.find_first_not_of("0.") == std::string_view::npos;
      }
    }
    if (same(name, coding)) {
      named = true;
      allowed = !refused;
    } else if (name == "*" && !named) {
      allowed = !refused;
    }
  }
  return allowed;
}

WebFiles::WebFiles(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) throw std::runtime_error("no web app folder " + root_.string());
}

bool WebFiles::handle(const HttpRequest& req, HttpResponse& res) const {
  const std::string& path = req.path;
  if (path != "/web" && path.rfind("/web/", 0) != 0) return false;
  if (req.method != "GET" && req.method != "HEAD") {
    res.text(405, "the web app's files are read only");
    return true;
  }
  if (path == "/web") {
    res.text(301, "");
    res.set_header("Location", "/web/");
    return true;
  }
  // Every piece of the path a plain name: nothing above the root, nothing
  // hidden.
  std::string rel = path.substr(5);
  fs::path file = root_;
  size_t at = 0;
  while (at < rel.size()) {
    size_t end = rel.find('/', at);
    if (end == std::string::npos) end = rel.size();
    std::string piece = rel.substr(at, end - at);
    if (!piece.empty()) {
      if (piece[0] == '.' || piece.find('\\') != std::string::npos || piece.find('\0') != std::string::npos) {
        res.text(404, "not found");
        return true;
      }
      file /= piece;
    }
    at = end + 1;
  }
  std::error_code ec;
  if (fs::is_directory(file, ec)) file /= "index.html";
  const std::string name = file.filename().string();
  const auto written = fs::last_write_time(file, ec);
  if (ec || !fs::is_regular_file(file, ec)) {
    res.text(404, "not found");
    return true;
  }
  // The precompressed copy when the browser takes it and it is not older
  // than the file.
  static constexpr std::pair<const char*, const char*> kEncodings[] = {{"br", ".br"}, {"gzip", ".gz"}};
  const std::string accept = req.header("accept-encoding");
  fs::path sent = file;
  const char* encoding = nullptr;
  for (const auto& [coding, suffix] : kEncodings) {
    fs::path packed = file;
    packed += suffix;
    std::error_code e;
    if (accepts_encoding(accept, coding) && fs::is_regular_file(packed, e) && fs::last_write_time(packed, e) >= written &&
        !e) {
      sent = packed;
      encoding = coding;
      break;
    }
  }
  const auto size = fs::file_size(sent, ec);
  const auto stamp = fs::last_write_time(sent, ec);
  if (ec) {
    res.text(404, "not found");
    return true;
  }
  char tag[96];
  std::snprintf(tag, sizeof tag, "\"%llx-%llx%s%s\"", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(stamp.time_since_epoch().count()), encoding ? "-" : "",
                encoding ? encoding : "");
  // The sounds change only with a new version of the app; the page's own
  // files are asked again each time (the tag makes that a 304).
  const bool sound = rel.rfind("sounds/", 0) == 0;
  auto common = [&] {
    res.set_header("Vary", "Accept-Encoding");
    res.set_header("ETag", tag);
    res.set_header("Cache-Control", sound ? "public, max-age=86400" : "no-cache");
  };
  if (req.header("if-none-match") == tag) {
    res.text(304, "");
    common();
    return true;
  }
  auto bytes = mk::read_file(sent, kMaxFileBytes);
  if (!bytes) {
    res.text(404, "not found");
    return true;
  }
  res.bytes(std::make_shared<const std::string>(std::move(*bytes)), content_type_of(name));
  common();
  if (encoding) {
    res.set_header("Content-Encoding", encoding);
    res.byte_ranges = false;  // a range of the encoded bytes means nothing to the page
  }
  return true;
}

}  // namespace mk::server
