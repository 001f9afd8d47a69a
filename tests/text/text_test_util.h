#pragma once

#include <cstdio>
#include <string>

namespace mk::testing {

// Code points as "0628 0020 FE8F", for readable failure messages.
inline std::string hex(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

// Collapses every sequence of spaces to one space.
inline std::u32string collapse_spaces(const std::u32string& text) {
  std::u32string out;
  for (char32_t c : text) {
    if (c == U' ' && !out.empty() && out.back() == U' ') continue;
    out.push_back(c);
  }
  return out;
}

inline std::u32string swap_parentheses(std::u32string text) {
  for (char32_t& c : text) {
    if (c == U'(') {
      c = U')';
    } else if (c == U')') {
      c = U'(';
    }
  }
  return text;
}

}  // namespace mk::testing
