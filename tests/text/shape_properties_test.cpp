// Properties of the shaping on generated texts: shaping a display text gives
// the reading order back, the three entries agree, and the length changes only
// by the ligatures and the reduced spaces.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "text/arabic_shaping.h"
#include "text/utf8.h"
#include "text_test_util.h"

namespace mk {
namespace {

using testing::collapse_spaces;
using testing::hex;
using testing::swap_parentheses;

// Table letters (lam and the alefs often, for ligatures), spaces, the
// punctuation of the table, digits, Latin, marks, tatweel, Arabic characters
// outside the table, presentation forms and raw ligatures.
std::vector<char32_t> alphabet() {
  std::vector<char32_t> a;
  for (char32_t c = 0x0621; c <= 0x063A; ++c) a.push_back(c);
  for (char32_t c = 0x0641; c <= 0x064A; ++c) a.push_back(c);
  for (int i = 0; i < 6; ++i) a.insert(a.end(), {0x0644, 0x0627, 0x0622, 0x0623, 0x0625});
  for (int i = 0; i < 12; ++i) a.push_back(' ');
  a.insert(a.end(), {'(', ')', '(', ')', '-', '-', '0', '1', '9', 'a', 'Z', '.', ',', 0x0660,
                     0x0669, 0x064B, 0x064E, 0x0652, 0x0640, 0x060C, 0x061F, 0x0620, 0x063B,
                     0x063F, 0xFE8F, 0xFE92, 0xFEDF, 0xFEFB, 0xFEF5, 0xFEFC, 0xFE80, 0xFEFD,
                     0x00A0, 0x06A9, 0xFFFD});
  return a;
}

std::vector<std::u32string> generated_texts(int count) {
  std::mt19937 rng(20240611);
  const std::vector<char32_t> a = alphabet();
  std::uniform_int_distribution<std::size_t> pick(0, a.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  std::vector<std::u32string> texts;
  for (int i = 0; i < count; ++i) {
    std::u32string t;
    for (int n = length(rng); n > 0; --n) t.push_back(a[pick(rng)]);
    texts.push_back(t);
  }
  return texts;
}

bool is_ligature_alef(char32_t c) {
  return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627;
}

TEST(ShapeProperties, ShapingDisplayTextRestoresReadingOrder) {
  for (const std::u32string& text : generated_texts(20000)) {
    const std::u32string twice = adjust_arabic_text(adjust_arabic_text(text));
    if (text.size() < 2) {
      EXPECT_EQ(twice, text);
      continue;
    }
    // The forms of the first shaping in reading order, parentheses swapped
    // back, each sequence of spaces reduced to one.
    const std::u32string expected = collapse_spaces(swap_parentheses(choose_arabic_forms(text)));
    ASSERT_EQ(hex(twice), hex(expected)) << "text: " << hex(text);
  }
}

TEST(ShapeProperties, EntriesAgreeAndLengthChangesOnlyByLigaturesAndSpaces) {
  LetterTableCache cache;
  for (const std::u32string& text : generated_texts(20000)) {
    const std::u32string shaped = adjust_arabic_text(text);
    ASSERT_EQ(adjust_arabic_text1(cache, text), shaped) << hex(text);
    ASSERT_EQ(adjust_arabic_text(utf8_encode(text)), utf8_encode(shaped)) << hex(text);
    if (text.size() < 2) continue;
    std::size_t ligatures = 0, extra_spaces = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      ligatures += text[i] == 0x0644 && is_ligature_alef(text[i + 1]);
      extra_spaces += text[i] == ' ' && text[i + 1] == ' ';
    }
    ASSERT_EQ(shaped.size(), text.size() - ligatures - extra_spaces) << hex(text);
  }
}

}  // namespace
}  // namespace mk
