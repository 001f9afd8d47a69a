/*
 * Turns strings and numbers into JSON text, escaping strings byte by byte.
 */
#include "core/json.h"

#include <cstdio>

#include "platform/ini.h"

namespace mk {

std::string json_string(std::string_view s) {
  std::string out = "\"";
  // Unsigned, so that UTF-8 bytes from 0x80 up don't count as negative and fall below 0x20.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string json_number(double v) { return number_text(v); }

}  // namespace mk
