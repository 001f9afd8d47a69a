// Bidirectional text for the screens' own texts beyond the song names: a
// line that mixes Arabic with numbers, paths or Latin names laid out by the
// Unicode bidirectional algorithm (strong letters, numbers with their
// separators, neutrals, bracket pairs and directional isolates), with the
// Arabic letters in their joined presentation forms, for the runtime's
// left-to-right drawing. The song names keep their own shaping
// (arabic_shaping.h); the platform dialogs lay out their texts themselves
// and take `isolate` around an embedded path or number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mk {

// Directional isolates (Unicode 6.3): a first-strong isolate and its end.
inline constexpr char32_t kFirstStrongIsolate = 0x2068;
inline constexpr char32_t kLeftToRightIsolate = 0x2066;
inline constexpr char32_t kRightToLeftIsolate = 0x2067;
inline constexpr char32_t kPopDirectionalIsolate = 0x2069;

// `text` wrapped in a first-strong isolate: embedded in a sentence of the
// other direction it keeps its own order (a path "/tmp/a b.wav" stays so in
// an Arabic message) and leaves the sentence's order alone.
std::string isolate(std::string_view utf8);

// One line in reading order to display text: shaped, reordered at the base
// direction (right to left unless `rtl` is false), brackets mirrored where
// they read right to left, the isolate marks dropped.
std::u32string bidi_display(std::u32string_view text, bool rtl = true);
std::string bidi_display(std::string_view utf8, bool rtl = true);

// A text in reading order broken at spaces into lines of at most
// `max_chars` code points (a longer word stands alone), first line first,
// each as display text.
std::vector<std::string> bidi_lines(std::string_view utf8, size_t max_chars, bool rtl = true);

}  // namespace mk
