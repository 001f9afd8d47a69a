#include "platform/net.h"

namespace mk {

std::string url_encode(const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  for (unsigned char c : value) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string server_url_of(const std::string& base_url, const std::string& path) {
  if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0) return path;
  std::string base = base_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The path goes on the wire as given ("//quvinet//update102.zip" keeps
  // its doubled slashes); only the address's own trailing slash goes.
  if (!path.empty() && path.front() == '/') return base + path;
  return base + "/" + path;
}

}  // namespace mk
