// The rhythm catalogue: numbering, the two name tables and the resource names.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "rhythm/rhythm_catalogue.h"
#include "text/arabic_shaping.h"

namespace mk {
namespace {

// Indexes run from 0 to 119, with language 1 for English and 2 for Arabic. An index on either side
// of that range gives an empty string in both languages, so callers need no range check of their
// own.
TEST(RhythmCatalogue, LabelsByIndexAndLanguage) {
  struct Case {
    int s, lang;
    const char* label;
  };
  const Case cases[] = {
      {0, 1, "Shaaby1"},   {119, 1, "Amazigi"}, {2, 1, "Sharqy"}, {6, 1, "Rumba"},
      {60, 1, "Ktkfty"},   {0, 2, "1ﻲﺒﻌﺷ"},     {2, 2, "ﻲﻗﺮﺷ"},    {-1, 1, ""},
      {120, 1, ""},        {120, 2, ""},        {-5, 2, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(rhythm_name(c.s, c.lang), c.label) << c.s << " " << c.lang;
  // The Arabic table is not a row-by-row translation of the English one.
  EXPECT_NE(adjust_arabic_text(std::string_view(rhythm_name(6, 2))), "رومبا1");
}

TEST(RhythmCatalogue, ArabicNamesAreThePickerPagesNamesInDisplayForm) {
  std::ifstream in(MK_RHYTHM_NAMES_AR);
  ASSERT_TRUE(in) << MK_RHYTHM_NAMES_AR;
  std::string line;
  int s = 0;
  for (; std::getline(in, line); ++s) {
    // A blank line is skipped but still counted, because the loop header advances s. Later lines
    // therefore keep matching their own index.
    if (line.empty()) continue;
    EXPECT_EQ(rhythm_arabic_reading(s), line) << s;
    EXPECT_EQ(rhythm_name(s, 2), adjust_arabic_text(std::string_view(line))) << s;
  }
  EXPECT_EQ(s, kRhythms);
}

TEST(RhythmCatalogue, ResourceNamesAreUniqueAndCoverEveryNumber) {
  std::set<std::string> names;
  // A resource number is the catalogue index plus 377, so index 0 is 377 and index 119 is 496.
  for (int n = 377; n <= 496; ++n) {
    const std::string& r = rhythm_resource_name(n);
    ASSERT_FALSE(r.empty()) << n;
    EXPECT_EQ(r.find(' '), std::string::npos) << r;
    names.insert(r);
  }
  // A set drops duplicates. 496 - 377 + 1 = 120 numbers went in, so a size of 120 proves that no
  // two share a name.
  EXPECT_EQ(names.size(), 120u);
  EXPECT_EQ(rhythm_resource_name(-1), "");
  EXPECT_EQ(rhythm_resource_name(376), "");
  EXPECT_EQ(rhythm_resource_name(497), "");
  EXPECT_EQ(rhythm_resource_name(377), "Shaaby1");
  EXPECT_EQ(rhythm_resource_name(377 + 10), "Rumba_2");  // the second "Rumba"
}

}  // namespace
}  // namespace mk
