// Our display text against FriBidi's shaping and reordering of the same text.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fribidi_reference.h"
#include "text/arabic_shaping.h"
#include "text_test_util.h"

namespace mk {
namespace {

using testing::fribidi_display_text;
using testing::hex;

// The table's letters whose joining class is Unicode's. Alef maksura is left
// out: it is right-joining here and dual-joining in Unicode (see below).
std::vector<char32_t> agreeing_letters() {
  std::vector<char32_t> letters;
  for (char32_t c = 0x0621; c <= 0x063A; ++c) letters.push_back(c);
  for (char32_t c = 0x0641; c <= 0x064A; ++c) {
    if (c != 0x0649) letters.push_back(c);
  }
  return letters;
}

// FriBidi leaves hamza, which joins on neither side, as U+0621; we draw its
// isolated presentation form U+FE80. That is the only change needed.
std::u32string fribidi_with_hamza_form(const std::u32string& text) {
  std::u32string out = fribidi_display_text(text);
  for (char32_t& c : out) {
    if (c == 0x0621) c = 0xFE80;
  }
  return out;
}

TEST(FribidiCrossCheck, AllLetterTriplesAgree) {
  const std::vector<char32_t> letters = agreeing_letters();
  for (char32_t a : letters) {
    for (char32_t b : letters) {
      const std::u32string pair = {a, b};
      ASSERT_EQ(hex(adjust_arabic_text(pair)), hex(fribidi_with_hamza_form(pair)));
      for (char32_t c : letters) {
        const std::u32string triple = {a, b, c};
        ASSERT_EQ(hex(adjust_arabic_text(triple)), hex(fribidi_with_hamza_form(triple)));
      }
    }
  }
}

TEST(FribidiCrossCheck, WordsWithSingleSpacesAgree) {
  // Texts of two or more characters (a single character is left unshaped, see
  // below), with single spaces anywhere, at the ends too.
  const std::vector<char32_t> letters = agreeing_letters();
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
  std::uniform_int_distribution<int> length(2, 40);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int i = 0; i < 20000; ++i) {
    std::u32string text;
    for (int n = length(rng); n > 0; --n) {
      const bool space = percent(rng) < 20 && (text.empty() || text.back() != U' ');
      text.push_back(space ? U' ' : letters[letter(rng)]);
    }
    if (text.size() < 2) continue;
    ASSERT_EQ(hex(adjust_arabic_text(text)), hex(fribidi_with_hamza_form(text)))
        << "text: " << hex(text);
  }
}

TEST(FribidiCrossCheck, ArabicInsideParenthesesAgrees) {
  const std::u32string text = {0x0628, ' ', '(', 0x0644, 0x0627, 0x0645, ')'};
  EXPECT_EQ(hex(adjust_arabic_text(text)), hex(fribidi_display_text(text)));
}

TEST(FribidiCrossCheck, DifferencesByDesign) {
  struct Case {
    const char* why;
    std::u32string reading;
    std::u32string ours;
    std::u32string fribidi;
  };
  const std::vector<Case> cases = {
      {"a text of one character is returned unshaped", {0x0628}, {0x0628}, {0xFE8F}},
      {"hamza: we draw its presentation form", {0x0628, 0x0621, 0x0628},
       {0xFE8F, 0xFE80, 0xFE8F}, {0xFE8F, 0x0621, 0xFE8F}},
      {"alef maksura is right-joining here, dual-joining in Unicode", {0x0628, 0x0649, 0x0628},
       {0xFE8F, 0xFEF0, 0xFE91}, {0xFE90, 0xFBE9, 0xFE91}},
      {"a diacritic breaks the join and is a run of its own", {0x0628, 0x064E, 0x0628},
       {0xFE8F, 0x064E, 0xFE8F}, {0xFE90, 0xFE91, 0x064E}},
      {"tatweel breaks the join", {0x0628, 0x0640, 0x0628}, {0xFE8F, 0x0640, 0xFE8F},
       {0xFE90, 0x0640, 0xFE91}},
      {"digits are one foreign run with their spaces", U"12 34", U"12 34", U"34 12"},
      {"digits followed by Latin keep their reading order", {0x0628, ' ', '1', '2', ' ', 'a'},
       {'1', '2', ' ', 'a', ' ', 0xFE8F}, {'a', ' ', '1', '2', ' ', 0xFE8F}},
      {"the hyphen is Arabic, so it splits a number", U"1-2", U"2-1", U"1-2"},
      {"the hyphen is Arabic, so Latin around it changes places", U"a-b", U"b-a", U"a-b"},
      {"parentheses are swapped in Latin text too", U"a (b)", U"a )b(", U"a (b)"},
      {"a sequence of spaces becomes one space", {0x0628, ' ', ' ', 0x0628},
       {0xFE8F, ' ', 0xFE8F}, {0xFE8F, ' ', ' ', 0xFE8F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(hex(adjust_arabic_text(c.reading)), hex(c.ours));
    EXPECT_EQ(hex(fribidi_display_text(c.reading)), hex(c.fribidi));
  }
}

}  // namespace
}  // namespace mk
