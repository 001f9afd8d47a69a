/*
 * Reads a picture list into a density and a map from path to master size. Lines are taken one at a
 * time and cut into words by a position that moves along the line. A size line is stored only once
 * its words have passed their checks, so a malformed one is skipped and parsing goes on.
 */
#include "platform/web/picture_sizes.h"

#include <charconv>

namespace mk::web {

namespace {

// The next space-separated word of `s` from `at`.
std::string_view word(std::string_view s, size_t& at) {
  while (at < s.size() && s[at] == ' ') ++at;
  const size_t from = at;
  while (at < s.size() && s[at] != ' ') ++at;
  return s.substr(from, at - from);
}

bool positive(std::string_view w, int& out) {
  // The end pointer test refuses a number with a tail, such as "12px". `out` may be written even
  // when the result is false.
  const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
  return r.ec == std::errc() && r.ptr == w.data() + w.size() && out > 0;
}

// A decimal like "1.25" (digits, at most one point), or 0; read by hand,
// as the browser build's library has no floating from_chars.
double decimal(std::string_view w) {
  double value = 0, unit = 1;
  bool point = false, digits = false;
  for (char c : w) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      // For "1.25" the unit goes 0.1, then 0.01: 1 + 0.2 + 0.05.
      if (point) value += (unit /= 10) * (c - '0');
      else value = value * 10 + (c - '0');
    } else {
      return 0;
    }
  }
  return digits ? value : 0;
}

}  // namespace

PictureSizes parse_picture_sizes(std::string_view text) {
  PictureSizes out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    size_t at = 0;
    const std::string_view first = word(line, at);
    if (first == "density") {
      if (const double d = decimal(word(line, at)); d > 0) out.density = d;
      continue;
    }
    int w = 0, h = 0;
    const std::string_view ws = word(line, at), hs = word(line, at);
    // A fourth word rejects the line, so a path containing spaces is never listed.
    if (first.empty() || !positive(ws, w) || !positive(hs, h) || !word(line, at).empty()) continue;
    // A path listed twice keeps its last size.
    out.master.insert_or_assign(std::string(first), std::make_pair(w, h));
  }
  return out;
}

}  // namespace mk::web
