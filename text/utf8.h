#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mk {

// The replacement character that stands for every byte that is not part of a
// well-formed UTF-8 sequence, and for every code point that UTF-8 cannot hold.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes one code point at `pos` and advances `pos` past it. A byte that does
// not start a well-formed sequence (stray continuation, overlong form,
// surrogate, value above U+10FFFF, truncated sequence) gives U+FFFD and
// advances by that one byte only. `pos` must be below `utf8.size()`.
inline char32_t utf8_next(std::string_view utf8, std::size_t& pos);

// The multi-byte part of utf8_next, out of line.
char32_t utf8_next_multibyte(std::string_view utf8, std::size_t& pos);

// Number of code points `utf8` decodes to (bad bytes count one each).
std::size_t utf8_length(std::string_view utf8);

std::u32string utf8_decode(std::string_view utf8);

// Appends the UTF-8 form of `c`; surrogates and values above U+10FFFF are
// written as U+FFFD.
void utf8_append(std::string& out, char32_t c);

// Writes the UTF-8 form of `c` (as utf8_append) at `out`, which has room for
// four bytes; returns the position after it.
inline char* utf8_write(char* out, char32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
    return out;
  }
  if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
    return out;
  }
  if (c >= 0xD800 && (c <= 0xDFFF || c > 0x10FFFF)) c = kReplacementCharacter;
  if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
    return out;
  }
  *out++ = static_cast<char>(0xF0 | (c >> 18));
  *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  *out++ = static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

inline char32_t utf8_next(std::string_view utf8, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(utf8[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  // Two-byte sequences (Arabic letters among them) inline.
  if (b0 >= 0xC2 && b0 <= 0xDF && pos + 1 < utf8.size()) {
    const auto b1 = static_cast<unsigned char>(utf8[pos + 1]);
    if ((b1 & 0xC0) == 0x80) {
      pos += 2;
      return (char32_t{b0} & 0x1F) << 6 | (b1 & 0x3F);
    }
  }
  return utf8_next_multibyte(utf8, pos);
}

std::string utf8_encode(std::u32string_view text);

// The longest start of `utf8` of at most `max_bytes` bytes that cuts no
// sequence in two.
std::string_view utf8_prefix(std::string_view utf8, std::size_t max_bytes);

}  // namespace mk
