/*
 * Decodes text one character at a time and copies it through, except for controls and undecodable
 * bytes, which are spelled out in printable ASCII.
 */
#include "server/terminal_text.h"

#include "text/utf8.h"

namespace mk::server {

namespace {

// One byte value 0..255 in cat -v's notation.
void caret(std::string& out, unsigned c) {
  // Byte 0x9B loses its high bit, leaving 0x1B, which prints as ^[ and gives M-^[ in all.
  if (c >= 0x80) {
    out += "M-";
    c -= 0x80;
  }
  if (c < 0x20) {
    out += '^';
    out += static_cast<char>(c + '@');
  } else if (c == 0x7F) {
    out += "^?";
  } else {
    out += static_cast<char>(c);
  }
}

}  // namespace

std::string terminal_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t at = i;
    const char32_t c = utf8_next(s, i);
    // A genuine U+FFFD takes three bytes in UTF-8; another length marks a bad byte.
    const bool bad = c == kReplacementCharacter && i - at != 3;
    if (bad) {
      caret(out, static_cast<unsigned char>(s[at]));
    } else if (c == '\n' || c == '\t') {
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
      caret(out, static_cast<unsigned>(c));
    } else {
      out.append(s.substr(at, i - at));
    }
  }
  return out;
}

}  // namespace mk::server
