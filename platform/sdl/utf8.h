// UTF-8 to code points and back, for text layout and the dialogs' editing.
// Malformed bytes decode as U+FFFD, one byte at a time, so no input stops it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mk::sdl {

inline std::vector<char32_t> utf8_decode(std::string_view s) {
  std::vector<char32_t> out;
  // Enough for any input, as each code point uses up at least one byte.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    // The lead byte tells how many bytes follow. 0 marks a byte that cannot start a longer
    // sequence, such as a stray continuation byte.
    int n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
    bool ok = n > 0 && i + static_cast<size_t>(n) < s.size();
    // The mask keeps the payload bits, 5, 4 or 3 of them. C3 A9 starts as 3, and adding 0x29 gives
    // U+00E9.
    char32_t cp = c & (0x3F >> n);
    for (int k = 1; ok && k <= n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((d >> 6) != 2) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    static const char32_t min_for[4] = {0, 0x80, 0x800, 0x10000};
    // C0 80 would decode to 0, below the two-byte minimum of 0x80, and is refused.
    if (ok && (cp < min_for[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Moves on by one byte only, so E2 41 gives U+FFFD and then a readable A.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(n) + 1;
  }
  return out;
}

// Expects a valid code point and does not check it. U+20AC takes the three-byte branch and gives
// E2 82 AC.
inline void utf8_append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

inline std::string utf8_encode(const std::u32string_view cps) {
  std::string out;
  // Exact for ASCII; other text makes the string grow.
  out.reserve(cps.size());
  for (char32_t c : cps) utf8_append(out, c);
  return out;
}

inline std::string utf8_encode(const std::vector<char32_t>& cps) {
  return utf8_encode(std::u32string_view(cps.data(), cps.size()));
}

}  // namespace mk::sdl
