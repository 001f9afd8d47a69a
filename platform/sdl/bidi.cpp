/*
 * Turns a line in reading order into the string to draw from left to right, and records where each
 * input character went. Text is decoded to code points, given embedding levels, joined and shaped
 * while still in reading order, and then reordered; the levels and the index map tie the stages
 * together. A lighter scan answers only which way a text starts.
 */
#include "platform/sdl/bidi.h"

#include <fribidi.h>

#include "text/utf8.h"

namespace mk::sdl {

BidiLine bidi_line(std::string_view logical, bool rtl_if_neutral) {
  BidiLine out;
  std::u32string cps = utf8_decode(logical);
  const FriBidiStrIndex n = static_cast<FriBidiStrIndex>(cps.size());
  out.rtl = rtl_if_neutral;
  if (n == 0) return out;

  std::vector<FriBidiChar> str(cps.begin(), cps.end());
  std::vector<FriBidiCharType> types(str.size());
  std::vector<FriBidiBracketType> brackets(str.size());
  std::vector<FriBidiLevel> levels(str.size());
  std::vector<FriBidiArabicProp> props(str.size());
  fribidi_get_bidi_types(str.data(), n, types.data());
  fribidi_get_bracket_types(str.data(), n, types.data(), brackets.data());
  // The weak base is a fallback: a strong letter in the text overrides it, and FriBidi writes the
  // direction it settled on back into `base`.
  FriBidiParType base = rtl_if_neutral ? FRIBIDI_PAR_WRTL : FRIBIDI_PAR_WLTR;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base,
                                          levels.data()) == 0) {
    // No layout: show the text as it is.
    out.visual = std::string(logical);
    out.visual_length = static_cast<int>(n);
    for (int i = 0; i < n; ++i) out.to_visual.push_back(i);
    out.char_rtl.assign(static_cast<size_t>(n), false);
    out.rtl = false;
    return out;
  }
  out.rtl = FRIBIDI_IS_RTL(base);
  // Odd levels read right to left: Arabic at level 1 gives true, a number inside it at level 2
  // gives false.
  for (FriBidiLevel l : levels) out.char_rtl.push_back((l & 1) != 0);

  fribidi_get_joining_types(str.data(), n, props.data());
  fribidi_join_arabic(types.data(), n, levels.data(), props.data());
  const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
  fribidi_shape(flags, levels.data(), n, props.data(), str.data());

  std::vector<FriBidiStrIndex> map(str.size());
  // Starts as the identity; the reordering permutes it along with `str`, so map[v] is the reading
  // index of display slot v.
  for (FriBidiStrIndex i = 0; i < n; ++i) map[static_cast<size_t>(i)] = i;
  std::vector<FriBidiLevel> line_levels = levels;
  if (fribidi_reorder_line(flags, types.data(), n, 0, base, line_levels.data(), str.data(),
                           map.data()) == 0) {
    // Not reordered: keep the shaped letters in reading order.
    for (FriBidiStrIndex i = 0; i < n; ++i) map[static_cast<size_t>(i)] = i;
  }

  // A ligature leaves a filler where its second letter was: drop it.
  out.to_visual.assign(static_cast<size_t>(n), -1);
  std::u32string visual;
  for (FriBidiStrIndex v = 0; v < n; ++v) {
    char32_t c = static_cast<char32_t>(str[static_cast<size_t>(v)]);
    // The isolate marks steer the layout and are not drawn.
    if (c == FRIBIDI_CHAR_FILL || (c >= 0x2066 && c <= 0x2069)) continue;
    // The index counts the characters kept so far, not v: with slot 1 dropped, the character in
    // slot 2 gets index 1. Dropped slots keep their -1.
    out.to_visual[static_cast<size_t>(map[static_cast<size_t>(v)])] = static_cast<int>(visual.size());
    visual.push_back(c);
  }
  out.visual = utf8_encode(visual);
  out.visual_length = static_cast<int>(visual.size());
  return out;
}

bool starts_rtl(std::string_view text) {
  for (char32_t c : utf8_decode(text)) {
    FriBidiCharType t = fribidi_get_bidi_type(static_cast<FriBidiChar>(c));
    if (FRIBIDI_IS_STRONG(t)) return FRIBIDI_IS_RTL(t);
  }
  return false;
}

}  // namespace mk::sdl
