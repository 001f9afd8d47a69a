#pragma once

// Arabic text shaping for the runtime's plain left-to-right text drawing:
// contextual presentation forms, lam-alef ligatures, mirrored parentheses and
// right-to-left reordering. A shaped and reordered text is a display text.
//
// Texts are sequences of code points. Every operation has a code-point entry
// (std::u32string) and a UTF-8 entry (std::string); the UTF-8 entries decode
// each bad byte as U+FFFD and always return well-formed UTF-8.

#include <string>
#include <string_view>

#include "text/letter_table.h"

namespace mk {

// Text in reading order to display text. Texts of fewer than two characters
// come back unchanged. Applied to a display text it gives the reading order
// back, with the presentation forms of the first application kept.
std::u32string adjust_arabic_text(std::u32string_view text);
std::string adjust_arabic_text(std::string_view utf8);

// The same result, with the letters looked up through `cache`: for callers
// that shape many texts in a row.
std::u32string adjust_arabic_text1(LetterTableCache& cache, std::u32string_view text);
std::string adjust_arabic_text1(LetterTableCache& cache, std::string_view utf8);

// The ligature and form passes alone: the shaped text, still in reading order.
std::u32string choose_arabic_forms(std::u32string_view text);

// Reorders a shaped text in reading order for left-to-right drawing: runs of
// Arabic and of foreign characters in reverse order, Arabic runs reversed,
// foreign runs kept in order through adjust_foreign_text.
std::u32string adjust_substrings(std::u32string_view shaped);
std::string adjust_substrings(std::string_view utf8);

// One run of foreign characters with its spaces rearranged: a run of spaces
// only becomes one space; otherwise trailing spaces become one leading space,
// leading spaces one trailing space, and inner sequences of spaces one space.
std::u32string adjust_foreign_text(std::u32string_view run);
std::string adjust_foreign_text(std::string_view utf8);

}  // namespace mk
