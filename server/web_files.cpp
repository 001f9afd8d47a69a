/*
 * Answers requests under /web from a folder on disk. The handler turns the rest of the path into a
 * file name piece by piece, refuses pieces that are not plain names, reads the whole file into
 * memory and picks the content type from its ending. A false return leaves the response untouched,
 * so the caller can try other handlers.
 */
#include "server/web_files.h"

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
  // The ending is compared case by case, so "A.PNG" matches nothing and gets the general binary
  // type.
  for (const auto& [ext, type] : kTypes) {
    std::string_view e(ext);
    if (name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return type;
  }
  return "application/octet-stream";
}

WebFiles::WebFiles(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  // With an error code a failed lookup counts as no folder, so it ends in this message too.
  if (!fs::is_directory(root_, ec)) throw std::runtime_error("no web app folder " + root_.string());
}

bool WebFiles::handle(const HttpRequest& req, HttpResponse& res) const {
  const std::string& path = req.path;
  // The slash in the prefix matters: "/website" is not ours.
  if (path != "/web" && path.rfind("/web/", 0) != 0) return false;
  if (req.method != "GET" && req.method != "HEAD") {
    res.text(405, "the web app's files are read only");
    return true;
  }
  if (path == "/web") {
    // Relative links in the page resolve below /web/ only when the address ends in the slash.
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
    // Empty pieces are skipped, so "a//b" names the same file as "a/b". The leading-dot test
    // covers "." and ".." as well as hidden names.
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
  // "/web/" itself has no pieces and ends here as the root's index.html; this must come before the
  // content type is chosen.
  if (fs::is_directory(file, ec)) file /= "index.html";
  auto bytes = mk::read_file(file, kMaxFileBytes);
  if (!bytes) {
    res.text(404, "not found");
    return true;
  }
  res.bytes(std::make_shared<const std::string>(std::move(*bytes)), content_type_of(file.filename().string()));
  return true;
}

}  // namespace mk::server
