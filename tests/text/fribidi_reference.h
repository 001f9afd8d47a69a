#pragma once

// FriBidi as a reference: Unicode bidi levels for a right-to-left paragraph,
// Arabic joining, presentation forms with the mandatory lam-alef ligatures and
// mirroring, then reordering into left-to-right drawing order. The fill
// characters that FriBidi leaves where a ligature took two letters are removed.

#include <fribidi.h>

#include <string>
#include <vector>

namespace mk::testing {

inline std::u32string fribidi_display_text(const std::u32string& text) {
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiChar> s(text.begin(), text.end());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  std::vector<FriBidiArabicProp> joining(text.size());
  fribidi_get_bidi_types(s.data(), n, types.data());
  fribidi_get_bracket_types(s.data(), n, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_RTL;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction,
                                          levels.data()) == 0) {
    return U"<fribidi failed>";
  }
  fribidi_get_joining_types(s.data(), n, joining.data());
  fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
  const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
  fribidi_shape(flags, levels.data(), n, joining.data(), s.data());
  if (fribidi_reorder_line(flags, types.data(), n, 0, direction, levels.data(), s.data(),
                           nullptr) == 0) {
    return U"<fribidi failed>";
  }
  std::u32string out;
  for (FriBidiChar c : s) {
    if (c != FRIBIDI_CHAR_FILL) out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

}  // namespace mk::testing
