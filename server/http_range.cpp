/*
 * Turns a Range header's value and a body size into a status and an inclusive first and last byte.
 * Malformed forms fall back to the default whole-body result, while a well-formed range that holds
 * no byte of the body gives 416.
 */
#include "server/http_range.h"

#include <optional>

namespace mk::server {

namespace {

std::optional<std::uint64_t> digits(std::string_view s) {
  // Eighteen digits stay below 10^18, so the sum cannot overflow 64 bits; a longer number counts
  // as malformed.
  if (s.empty() || s.size() > 18) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

ByteRange byte_range(std::string_view header, std::uint64_t size) {
  ByteRange whole;
  header = trim(header);
  constexpr std::string_view kUnit = "bytes=";
  if (header.size() <= kUnit.size() || header.substr(0, kUnit.size()) != kUnit) return whole;
  std::string_view ranges = trim(header.substr(kUnit.size()));
  if (ranges.find(',') != std::string_view::npos) return whole;
  size_t dash = ranges.find('-');
  if (dash == std::string_view::npos) return whole;
  std::string_view a = trim(ranges.substr(0, dash)), b = trim(ranges.substr(dash + 1));
  ByteRange r;
  r.status = 206;
  if (a.empty()) {  // "-N": the last N bytes
    auto n = digits(b);
    if (!n) return whole;
    if (*n == 0 || size == 0) return {416, 0, 0};
    // Of 1000 bytes, "-200" gives 800 to 999 and "-5000" gives 0 to 999.
    r.first = *n >= size ? 0 : size - *n;
    r.last = size - 1;
    return r;
  }
  auto first = digits(a);
  if (!first) return whole;
  std::optional<std::uint64_t> last;
  if (!b.empty()) {
    last = digits(b);
    // A reversed range such as "9-5" is malformed, whatever the size.
    if (!last || *last < *first) return whole;
  }
  if (*first >= size) return {416, 0, 0};
  r.first = *first;
  // Of 1000 bytes, "900-" and "900-2000" both give 900 to 999. The size is above zero here, so the
  // subtraction cannot wrap.
  r.last = last && *last < size ? *last : size - 1;
  return r;
}

}  // namespace mk::server
