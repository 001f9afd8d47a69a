/*
 * Strict UTF-8 decoding and encoding in which malformed input does not stop the work but turns
 * into U+FFFD. Counting and decoding both step through utf8_next, so they agree on the number of
 * code points.
 */
#include "text/utf8.h"

namespace mk {

namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

char32_t utf8_next_multibyte(std::string_view utf8, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(utf8[pos]);
  // Sequence length and the bounds of the second byte, which rule out
  // overlong forms, surrogates and values past U+10FFFF.
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++pos;
    return kReplacementCharacter;
  }
  // A sequence cut off by the end of the text is rejected before its later bytes are read.
  if (utf8.size() - pos < len) {
    ++pos;
    return kReplacementCharacter;
  }
  const auto b1 = static_cast<unsigned char>(utf8[pos + 1]);
  if (b1 < lo || b1 > hi) {
    ++pos;
    return kReplacementCharacter;
  }
  cp = (cp << 6) | (b1 & 0x3F);
  for (std::size_t i = 2; i < len; ++i) {
    const auto b = static_cast<unsigned char>(utf8[pos + i]);
    if (!is_continuation(b)) {
      // Skipping only the lead byte keeps a valid character that follows a broken sequence: E2 82
      // 41 gives U+FFFD, U+FFFD and "A".
      ++pos;
      return kReplacementCharacter;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  pos += len;
  return cp;
}

std::size_t utf8_length(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++n) utf8_next(utf8, pos);
  return n;
}

std::u32string utf8_decode(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) out.push_back(utf8_next(utf8, pos));
  return out;
}

void utf8_append(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, utf8_write(bytes, c));
}

std::string_view utf8_prefix(std::string_view utf8, std::size_t max_bytes) {
  if (utf8.size() <= max_bytes) return utf8;
  // The byte at n is the first one left out; while it continues a sequence, the cut moves back.
  // For 61 D8 A8 and a limit of 2, n drops to 1.
  std::size_t n = max_bytes;
  while (n > 0 && is_continuation(static_cast<unsigned char>(utf8[n]))) --n;
  return utf8.substr(0, n);
}

std::string utf8_encode(std::u32string_view text) {
  // Room for the worst case of four bytes per code point, trimmed after writing.
  std::string out(text.size() * 4, '\0');
  char* end = out.data();
  for (char32_t c : text) end = utf8_write(end, c);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

}  // namespace mk
