#pragma once

#include <string>
#include <string_view>

namespace mk {

// The scenario runner's `shape TEXT` answer: one JSON object on one line with
// the display text of `utf8` and its code points in hexadecimal, e.g.
//   {"shape":"ﻻ","codepoints":["FEFB"]}
// Bad UTF-8 bytes are shaped as U+FFFD.
std::string shape_report_json(std::string_view utf8);

}  // namespace mk
