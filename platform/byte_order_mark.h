// The UTF-8 byte-order mark that some editors write at the start of a text
// file: it is not part of the text, and every reader of text files skips it.
#pragma once

#include <string_view>

namespace mk {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

inline std::string_view skip_byte_order_mark(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  return text;
}

}  // namespace mk
