// The UTF-8 byte-order mark that some editors write at the start of a text
// file: it is not part of the text, and every reader of text files skips it.
#pragma once

#include <string_view>

namespace mk {

inline std::string_view skip_byte_order_mark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (text.substr(0, kMark.size()) == kMark) text.remove_prefix(kMark.size());
  return text;
}

}  // namespace mk
