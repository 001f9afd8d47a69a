#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mk {

// The replacement character that stands for every byte that is not part of a
// well-formed UTF-8 sequence, and for every code point that UTF-8 cannot hold.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes one code point at `pos` and advances `pos` past it. A byte that does
// not start a well-formed sequence (stray continuation, overlong form,
// surrogate, value above U+10FFFF, truncated sequence) gives U+FFFD and
// advances by that one byte only. `pos` must be below `utf8.size()`.
char32_t utf8_next(std::string_view utf8, std::size_t& pos);

// Number of code points `utf8` decodes to (bad bytes count one each).
std::size_t utf8_length(std::string_view utf8);

std::u32string utf8_decode(std::string_view utf8);

// Appends the UTF-8 form of `c`; surrogates and values above U+10FFFF are
// written as U+FFFD.
void utf8_append(std::string& out, char32_t c);

std::string utf8_encode(std::u32string_view text);

}  // namespace mk
