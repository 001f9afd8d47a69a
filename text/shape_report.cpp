/*
 * Shapes a text and writes the answer as hand-built JSON; the code point list is decoded from the
 * shaped text, not from the input, so both fields describe the same characters.
 */
#include "text/shape_report.h"

#include <cstdio>

#include "text/arabic_shaping.h"
#include "text/utf8.h"

namespace mk {

namespace {

void append_json_string(std::string& out, std::string_view utf8) {
  out.push_back('"');
  for (char ch : utf8) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the control character
    // test below.
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (b < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", b);
      out += escaped;
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
}

}  // namespace

std::string shape_report_json(std::string_view utf8) {
  const std::string shaped = adjust_arabic_text(utf8);
  std::string out = "{\"shape\":";
  append_json_string(out, shaped);
  out += ",\"codepoints\":[";
  bool first = true;
  for (std::size_t pos = 0; pos < shaped.size();) {
    const char32_t c = utf8_next(shaped, pos);
    char hex[12];
    // Four digits are a minimum: U+0028 gives "0028", U+1F600 gives "1F600".
    std::snprintf(hex, sizeof hex, "\"%04X\"", static_cast<unsigned>(c));
    if (!first) out.push_back(',');
    out += hex;
    first = false;
  }
  out += "]}";
  return out;
}

}  // namespace mk
