/*
 * Checks that text in reading order becomes display text, left to right, with Arabic letters in
 * their joined forms and the runs in reverse order. One table of cases goes through
 * adjust_arabic_text and adjust_arabic_text1, each with code points and with UTF-8, and the four
 * results must agree. The cached variant keeps one LetterTableCache for the whole table, so what
 * one text leaves in it must not disturb the next. Further tests take the spacing and reordering
 * steps alone, then shaping applied twice, malformed UTF-8 and long input.
 */
#include "text/arabic_shaping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/utf8.h"
#include "text_test_util.h"

namespace mk {
namespace {

using testing::hex;

// Beh joins on both sides and so shows every form in the table: FE8F isolated, FE90 final, FE91
// initial, FE92 medial.
constexpr char32_t kBeh = 0x0628;
// Lam has FEDD isolated, FEDE final, FEDF initial and FEE0 medial, but a following alef merges
// with it into one ligature, FEFB alone or FEFC after a joining letter.
constexpr char32_t kLam = 0x0644;
// Alef joins to the letter before it and not to the one after: FE8D isolated, FE8E final.
constexpr char32_t kAlef = 0x0627;
constexpr char32_t kSeen = 0x0633;
constexpr char32_t kMeem = 0x0645;
constexpr char32_t kHeh = 0x0647;
constexpr char32_t kHamza = 0x0621;
// Fatha and tatweel end the join here, so a beh on either side of them stays isolated.
constexpr char32_t kFatha = 0x064E;
constexpr char32_t kTatweel = 0x0640;

// An Arabic word stands back to front in drawn: beh lam alef gives FEFC, FE91, with the ligature
// on the left and the initial beh on the right.
struct ShapeCase {
  const char* name;
  std::u32string reading;  // input, in reading order
  std::u32string drawn;    // display text, left to right
};

// The documented examples, plus the lam-alef variants and the ends of a text.
const std::vector<ShapeCase> kShapeCases = {
    {"empty text", U"", U""},
    {"lone beh", {kBeh}, {kBeh}},
    {"lone lam", {kLam}, {kLam}},
    {"lone parenthesis is not mirrored", U"(", U"("},
    {"lone space", U" ", U" "},
    {"lam alef", {kLam, kAlef}, {0xFEFB}},
    {"lam alef madda", {kLam, 0x0622}, {0xFEF5}},
    {"lam alef hamza above", {kLam, 0x0623}, {0xFEF7}},
    {"lam alef hamza below", {kLam, 0x0625}, {0xFEF9}},
    {"beh lam alef", {kBeh, kLam, kAlef}, {0xFEFC, 0xFE91}},
    {"beh lam alef madda", {kBeh, kLam, 0x0622}, {0xFEF6, 0xFE91}},
    {"beh lam alef hamza above", {kBeh, kLam, 0x0623}, {0xFEF8, 0xFE91}},
    {"beh lam alef hamza below", {kBeh, kLam, 0x0625}, {0xFEFA, 0xFE91}},
    {"ligature does not join forward", {kSeen, kLam, kAlef, kMeem}, {0xFEE1, 0xFEFC, 0xFEB3}},
    {"alef lam lam heh", {kAlef, kLam, kLam, kHeh}, {0xFEEA, 0xFEE0, 0xFEDF, 0xFE8D}},
    {"lam lam alef", {kLam, kLam, kAlef}, {0xFEFC, 0xFEDF}},
    {"lam at the end", {kBeh, kLam}, {0xFEDE, 0xFE91}},
    {"lam before a non-alef", {kLam, kBeh}, {0xFE90, 0xFEDF}},
    {"beh beh beh", {kBeh, kBeh, kBeh}, {0xFE90, 0xFE92, 0xFE91}},
    {"alef joins back only", {kBeh, kAlef, kBeh}, {0xFE8F, 0xFE8E, 0xFE91}},
    {"hamza joins on neither side", {kBeh, kHamza, kBeh}, {0xFE8F, 0xFE80, 0xFE8F}},
    {"diacritic breaks the join", {kBeh, kFatha, kBeh}, {0xFE8F, kFatha, 0xFE8F}},
    {"tatweel breaks the join", {kBeh, kTatweel, kBeh}, {0xFE8F, kTatweel, 0xFE8F}},
    {"arabic inside parentheses",
     {kBeh, ' ', '(', kBeh, kBeh, ')'},
     {'(', 0xFE90, 0xFE91, ')', ' ', 0xFE8F}},
    {"digit inside parentheses", {kBeh, ' ', '(', '1', ')'}, {')', '1', '(', ' ', 0xFE8F}},
    {"parentheses swapped without arabic", U"a (b)", U"a )b("},
    {"hyphen is arabic between latin", U"a-b", U"b-a"},
    {"hyphen between arabic", {kBeh, '-', kBeh}, {0xFE8F, '-', 0xFE8F}},
    {"digits keep their order",
     {kBeh, kBeh, ' ', '1', '2', ' ', kBeh, kBeh},
     {0xFE90, 0xFE91, ' ', '1', '2', ' ', 0xFE90, 0xFE91}},
    {"latin words change places",
     {'x', ' ', kBeh, kBeh, ' ', 'y'},
     {'y', ' ', 0xFE90, 0xFE91, ' ', 'x'}},
    {"spaces only", U"    ", U" "},
    {"two spaces only", U"  ", U" "},
    {"outer spaces around an arabic word",
     {' ', ' ', kBeh, kBeh, ' '},
     {' ', 0xFE90, 0xFE91, ' '}},
    {"two spaces between latin words", U"ab  cd", U"ab cd"},
    {"outer spaces of a latin text change sides", U"  ab   cd ", U" ab cd "},
    {"shaping display text gives reading order",
     {0xFE90, 0xFE91, ' ', '1', '2', ' ', 0xFE90, 0xFE91},
     {0xFE91, 0xFE90, ' ', '1', '2', ' ', 0xFE91, 0xFE90}},
    {"lone ligature is left alone", {0xFEFB}, {0xFEFB}},
    {"raw ligature after a letter takes its final form", {kBeh, 0xFEFB}, {0xFEFC, 0xFE91}},
};

TEST(ArabicShaping, DocumentedCases) {
  LetterTableCache cache;
  for (const ShapeCase& c : kShapeCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hex(adjust_arabic_text(c.reading)), hex(c.drawn));
    EXPECT_EQ(hex(adjust_arabic_text1(cache, c.reading)), hex(c.drawn));
    EXPECT_EQ(adjust_arabic_text(utf8_encode(c.reading)), utf8_encode(c.drawn));
    EXPECT_EQ(adjust_arabic_text1(cache, utf8_encode(c.reading)), utf8_encode(c.drawn));
  }
}

TEST(ArabicShaping, ShapingTwiceRestoresReadingOrderWithChosenForms) {
  // beh beh, space, 1 2, space, beh beh: once drawn, twice read back.
  const std::u32string reading = {kBeh, kBeh, ' ', '1', '2', ' ', kBeh, kBeh};
  // The first pass draws beh beh as FE90 FE91. The second reverses the runs again but keeps the
  // forms already chosen, so the result is FE91 FE90 and not the plain letters.
  EXPECT_EQ(hex(adjust_arabic_text(adjust_arabic_text(reading))),
            hex({0xFE91, 0xFE90, ' ', '1', '2', ' ', 0xFE91, 0xFE90}));
  // Parentheses go back, outer spaces are reduced.
  EXPECT_EQ(hex(adjust_arabic_text(adjust_arabic_text(std::u32string{kBeh, ' ', ' ', '(', kBeh, kBeh, ')'}))),
            hex({0xFE8F, ' ', '(', 0xFE91, 0xFE90, ')'}));
}

TEST(ArabicShaping, BadUtf8BytesAreShapedAsReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  // A lone bad byte is a one-character text: returned as U+FFFD.
  EXPECT_EQ(adjust_arabic_text(std::string_view("\xFF")), fffd);
  // lam, bad byte, alef: the bad byte stops the ligature and is a foreign run.
  EXPECT_EQ(adjust_arabic_text(std::string_view("\xD9\x84\xFF\xD8\xA7")),
            utf8_encode(std::u32string{0xFE8D, 0xFFFD, 0xFEDD}));
  // A truncated two-byte letter at the end: its lead byte alone is bad.
  EXPECT_EQ(adjust_arabic_text(std::string_view("ab\xD8")), "ab" + fffd);
  // Output is always well-formed, even for text that is all bad bytes.
  const std::string shaped = adjust_arabic_text(std::string_view("\xC0\xAF\xED\xA0\x80\x80"));
  // Each of the six bytes is bad by itself: C0 can't start a character, ED A0 80 would encode a
  // surrogate, and the others are stray continuation bytes. That gives six U+FFFD.
  EXPECT_EQ(utf8_decode(shaped), std::u32string(6, 0xFFFD));
}

// A foreign run keeps its order while the runs around it change places, so its outer spaces must
// change sides: "ab " becomes " ab". Each sequence of spaces shrinks to one, and a run of nothing
// but spaces gives a single space.
TEST(ArabicShaping, ForeignSpacingRule) {
  struct Case {
    std::u32string run, expected;
  };
  const std::vector<Case> cases = {
      {U"", U""},          {U" ", U" "},           {U"   ", U" "},
      {U"ab", U"ab"},      {U"ab ", U" ab"},       {U"  ab", U"ab "},
      {U" ab  ", U" ab "}, {U"a  b   c", U"a b c"}, {U"  a b   ", U" a b "},
      {U"\ta\t", U"\ta\t"},  // only U+0020 is a space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(adjust_foreign_text(c.run)), hex(c.expected)) << hex(c.run);
    EXPECT_EQ(adjust_foreign_text(utf8_encode(c.run)), utf8_encode(c.expected));
  }
}

TEST(ArabicShaping, SubstringsReorderRunsWithoutShaping) {
  // Letters that were not shaped stay as they are; only the order changes.
  const std::u32string reading = {'(', kBeh, kLam, ' ', '1', '2', ')', '-', 'x', 'y', ' '};
  // The hyphen counts as Arabic and separates the foreign runs. "xy " comes out first as " xy",
  // and " 12)" becomes "12) " with its space moved behind. The parentheses are not mirrored in
  // this step, unlike in adjust_arabic_text.
  EXPECT_EQ(hex(adjust_substrings(reading)),
            hex({' ', 'x', 'y', '-', '1', '2', ')', ' ', kLam, kBeh, '('}));
  EXPECT_EQ(adjust_substrings(utf8_encode(reading)), utf8_encode(adjust_substrings(reading)));
  EXPECT_EQ(adjust_substrings(std::u32string_view(U"x")), U"x");
}

TEST(ArabicShaping, LongTextsLeaveTheStackBuffer) {
  std::u32string reading;
  std::u32string drawn;
  // Each word is four characters in and three out, since lam and alef share a ligature: 1600
  // become 1200. The words are all alike, so their reversed order doesn't show in the result.
  for (int i = 0; i < 400; ++i) reading += {kBeh, kLam, kAlef, ' '};
  for (int i = 0; i < 400; ++i) drawn += {' ', 0xFEFC, 0xFE91};
  // Every word's trailing space comes out in front of it.
  EXPECT_EQ(adjust_arabic_text(reading), drawn);
  EXPECT_EQ(adjust_arabic_text(utf8_encode(reading)), utf8_encode(drawn));
}

}  // namespace
}  // namespace mk
