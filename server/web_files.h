// The web app's files from the same host, at /web/ (the page then talks to
// this server as its own origin): files of the web root only, by paths
// without "..", hidden or temporary names.
#pragma once

#include <filesystem>

#include "server/http_message.h"

namespace mk::server {

class WebFiles {
 public:
  // Throws when `root` is not a folder.
  explicit WebFiles(std::filesystem::path root);
  // The largest file served: the app's WebAssembly is a few megabytes.
  static constexpr std::uintmax_t kMaxFileBytes = 256u << 20;
  // true when the path is under /web and the reply was set.
  bool handle(const HttpRequest& req, HttpResponse& res) const;

 private:
  std::filesystem::path root_;
};

// The content type of a file name's extension.
const char* content_type_of(const std::string& name);

}  // namespace mk::server
