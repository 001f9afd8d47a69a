/*
 * Checks the letter table in two layers: first the raw rows, their order and joining flags, then
 * the lookups that read them. The direct lookup is compared with hand-written values, and the
 * cached lookup is then compared with the direct one over the whole code space, so the second
 * check relies on the first. The last test covers a separate character predicate whose ranges
 * differ from the table's contents.
 */
#include "text/letter_table.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace mk {
namespace {

TEST(LetterTable, RowsStandInTheirOrder) {
  // 36 letters by ascending code point, then the ligatures, then "(", ")", "-".
  std::set<char32_t> seen;
  for (int i = 0; i < kLetterTableRows; ++i) {
    EXPECT_TRUE(seen.insert(kLetterTable[i].letter).second) << "row " << i;
    // Only the first 36 rows ascend; the tail drops from 0xFEFB to '(' and is compared value by
    // value below.
    if (i > 0 && i < 36) {
      EXPECT_LT(kLetterTable[i - 1].letter, kLetterTable[i].letter);
    }
  }
  EXPECT_EQ(kLetterTable[0].letter, U'\u0621');
  EXPECT_EQ(kLetterTable[35].letter, U'\u064A');
  const std::vector<char32_t> tail = {0xFEF5, 0xFEF7, 0xFEF9, 0xFEFB, '(', ')', '-'};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(kLetterTable[36 + i].letter, tail[i]);
}

TEST(LetterTable, JoiningClasses) {
  int non_joining = 0, right_joining = 0, dual_joining = 0;
  for (const LetterRow& row : kLetterTable) {
    // These two expectations leave just three flag patterns: no joined form, final only, or all
    // three. The branches below therefore sort every row, and 4 + 16 + 23 gives the 43 rows.
    EXPECT_EQ(row.has_medial, row.has_initial);
    EXPECT_TRUE(row.has_final || !row.has_initial);
    if (!row.has_final) {
      ++non_joining;
    } else if (!row.has_initial) {
      ++right_joining;
    } else {
      ++dual_joining;
    }
  }
  EXPECT_EQ(non_joining, 4);     // hamza and the punctuation
  EXPECT_EQ(right_joining, 16);  // twelve letters and the four ligatures
  EXPECT_EQ(dual_joining, 23);
}

TEST(LetterTable, Lookups) {
  struct Case {
    char32_t c;
    int column;
    int expected;
  };
  // Column 0 returns the letter and column 1 its isolated form, while higher columns return flags:
  // alef (0x0627) gives 1 in column 2 for final but 0 in column 3 for initial. Parentheses come
  // back swapped from column 1. Columns -1 and 5 lie outside the table and give -1.
  const std::vector<Case> cases = {
      {0x0628, 0, 0x0628}, {0x0628, 1, 0xFE8F}, {0x0628, 2, 1}, {0x0628, 3, 1},
      {0x0628, 4, 1},      {0x0627, 1, 0xFE8D}, {0x0627, 2, 1}, {0x0627, 3, 0},
      {0x0621, 1, 0xFE80}, {0x0621, 2, 0},      {0x0649, 1, 0xFEEF}, {0x0649, 3, 0},
      {0x064A, 1, 0xFEF1}, {0xFEFB, 1, 0xFEFB}, {0xFEFB, 2, 1},      {0xFEF5, 3, 0},
      {'(', 1, ')'},       {')', 1, '('},       {'-', 1, '-'},       {'(', 2, 0},
      {0x0628, -1, -1},    {0x0628, 5, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get_unicode(c.c, c.column), c.expected)
        << std::hex << static_cast<unsigned>(c.c) << " column " << std::dec << c.column;
  }
  // Characters that are not in the table.
  for (char32_t c : {U' ', U'a', U'0', U'\u0660', U'\u0669', U'\u0640', U'\u064B', U'\u0652',
                     U'\u0620', U'\u063B', U'\u063F', U'\u060C', U'\u061F', U'\u067E', U'\u06A9',
                     U'\uFE8F', U'\uFEFC', U'\uFEF6', U'[', char32_t{0}, kNoCharacter}) {
    EXPECT_EQ(get_unicode(c, 0), -1) << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_EQ(get_unicode(std::string_view("\xD8\xA8"), 1), 0xFE8F);  // beh as UTF-8
  EXPECT_EQ(get_unicode(std::string_view(""), 1), -1);              // the empty character
  // The string overload takes exactly one character, so two behs find nothing although each alone
  // would.
  EXPECT_EQ(get_unicode(std::string_view("\xD8\xA8\xD8\xA8"), 1), -1);
  EXPECT_EQ(get_unicode(std::string_view("\xD8"), 1), -1);
}

TEST(LetterTable, CacheIsBuiltAtFirstLookupAndAgreesEverywhere) {
  LetterTableCache cache;
  EXPECT_FALSE(cache.built());
  // A miss is enough to build the cache, since 'x' has no row.
  EXPECT_EQ(get_unicode1(cache, U'x', 1), -1);
  EXPECT_TRUE(cache.built());
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    for (int column = 0; column < kLetterTableColumns; ++column) {
      // ASSERT stops at the first mismatch, which keeps a broken cache from printing a failure for
      // each code point.
      ASSERT_EQ(get_unicode1(cache, c, column), get_unicode(c, column))
          << std::hex << static_cast<unsigned>(c) << " column " << column;
    }
  }
  EXPECT_EQ(get_unicode1(cache, kNoCharacter, 0), -1);
  EXPECT_EQ(get_unicode1(cache, std::string_view("\xEF\xBB\xBB"), 1), 0xFEFB);
  EXPECT_EQ(get_unicode1(cache, std::string_view(""), 1), -1);
}

TEST(ArabicCharacter, RangeEnds) {
  struct Case {
    char32_t c;
    bool arabic;
  };
  // Pairs straddle the range ends, such as 0x063D inside and 0x063E outside. Membership here is
  // not the same as having a row: 0x061F counts although the lookup gives -1, and '(' has a row
  // but does not count.
  const std::vector<Case> cases = {
      {0x061E, false}, {0x061F, true},  {0x063D, true},  {0x063E, false}, {0x0640, false},
      {0x0641, true},  {0x064A, true},  {0x064B, false}, {0x0652, false}, {0x060C, false},
      {0x0660, false}, {0xFE7F, false}, {0xFE80, true},  {0xFEFC, true},  {0xFEFD, false},
      {'-', true},     {'(', false},    {' ', false},    {'0', false},    {'a', false},
      {kNoCharacter, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_arabic_character(c.c), c.arabic) << std::hex << static_cast<unsigned>(c.c);
  }
  EXPECT_TRUE(is_arabic_character(std::string_view("-")));
  EXPECT_TRUE(is_arabic_character(std::string_view("\xD8\xA8")));
  EXPECT_FALSE(is_arabic_character(std::string_view("")));
  EXPECT_FALSE(is_arabic_character(std::string_view("--")));
}

}  // namespace
}  // namespace mk
