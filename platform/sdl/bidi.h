// Lays a line of text in reading order out for left-to-right drawing, as a
// platform dialog shows it: FriBidi finds the direction of each run, shapes
// Arabic letters into their contextual presentation forms (with the lam-alef
// ligatures) and reorders the line into display order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mk::sdl {

struct BidiLine {
  std::string visual;           // UTF-8 in display order, left to right
  bool rtl = false;             // the paragraph reads right to left
  // For each code point of the input: its index among the code points of
  // `visual`, or -1 when it merged into a ligature with the one before.
  std::vector<int> to_visual;
  // For each code point of the input: whether it reads right to left.
  std::vector<bool> char_rtl;
  int visual_length = 0;        // code points in `visual`
};

// `rtl_if_neutral` sets the direction of a text without strong letters
// (digits only, or empty), for example that of the dialog's prompt.
BidiLine bidi_line(std::string_view logical, bool rtl_if_neutral = false);

// Whether the first strong letter of a text reads right to left.
bool starts_rtl(std::string_view text);

}  // namespace mk::sdl
