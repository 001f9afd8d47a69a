#include "server/codecs.h"

#include "text/utf8.h"

namespace mk::server {

std::optional<long long> plain_number(std::string_view text, long long max) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > max) return std::nullopt;
  return v;
}

bool valid_utf8(std::string_view s) {
  // The app's decoder gives U+FFFD for a bad byte and steps over that one
  // byte; a U+FFFD written in the text takes its three bytes.
  for (size_t i = 0; i < s.size();) {
    size_t at = i;
    if (utf8_next(s, i) == kReplacementCharacter && i - at != 3) return false;
  }
  return true;
}

}  // namespace mk::server
