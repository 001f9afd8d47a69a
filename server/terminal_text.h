// Text from outside (uploaded songs, names, request paths) on a terminal:
// control characters are shown as `cat -v` shows them, so that an upload
// cannot move the reviewer's cursor, retitle the window or ring the bell.
#pragma once

#include <string>
#include <string_view>

namespace mk::server {

// C0 controls other than line feed and tab as ^X (ESC ^[, BEL ^G), DEL as
// ^?, the C1 controls U+0080..U+009F as M-^X, bytes that are not UTF-8 as
// M-x; every other character as it is.
std::string terminal_text(std::string_view text);

}  // namespace mk::server
