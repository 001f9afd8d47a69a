/*
 * Checks UTF-8 decoding, length and encoding against fixed bytes, then runs encoder and decoder
 * back to back. Malformed input is never dropped or rejected: both directions put replacement
 * characters in its place.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace mk {
namespace {

TEST(Utf8, EachBadByteBecomesOneReplacementCharacter) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string decoded;
  };
  const char32_t R = kReplacementCharacter;
  // Replacement goes by byte, not by sequence: E2 82 before 'x' gives two replacements and keeps
  // the 'x'. The "b" is a separate literal because \x80b would be read as one escape, and the nul
  // case passes its length because a plain literal would end at the nul.
  const std::vector<Case> cases = {
      {"ascii", "a(1)", U"a(1)"},
      {"two, three and four bytes", "\xD8\xA8\xEF\xBB\xBB\xF0\x9F\x8E\xB5", U"\u0628\uFEFB\U0001F3B5"},
      {"stray continuation", "a\x80" "b", {U'a', R, U'b'}},
      {"invalid lead bytes", "\xC0\xC1\xF5\xFF", {R, R, R, R}},
      {"overlong slash", "\xC0\xAF", {R, R}},
      {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"truncated at the end", "\xE0\xA0", {R, R}},
      {"truncated before ascii", "\xE2\x82x", {R, R, U'x'}},
      {"nul is a character", std::string("a\0b", 3), {U'a', U'\0', U'b'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8_decode(c.bytes), c.decoded);
    // The length must count replacements just as decoding does.
    EXPECT_EQ(utf8_length(c.bytes), c.decoded.size());
  }
}

TEST(Utf8, EncodesWhatItCanAndReplacesTheRest) {
  EXPECT_EQ(utf8_encode(U"\u0628\uFEFB\U0010FFFF"), "\xD8\xA8\xEF\xBB\xBB\xF4\x8F\xBF\xBF");
  EXPECT_EQ(utf8_encode(std::u32string{0xD800, 0x110000, 0xFFFFFFFF}), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  // Every scalar value survives a round trip.
  for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x10000 ? 1 : 97)) {
    // Surrogates encode as U+FFFD, so they cannot come back unchanged.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    ASSERT_EQ(utf8_decode(utf8_encode(std::u32string(1, c))), std::u32string(1, c));
  }
}

}  // namespace
}  // namespace mk
