/*
 * Checks the instrument table through its three ways in: name to position, position to row, and
 * row plus key number to sound name. The Arabic labels are decoded to code points and compared one
 * by one, so a label that merely looks alike fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instruments/catalogue.h"

namespace mk {
namespace {

// Code points of a UTF-8 text (the texts here are well formed).
std::vector<char32_t> code_points(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length, and each following byte adds six bits. For EF BB AE, n is 3:
    // 0xF, then 0x3FB, then 0xFEEE. The loop reads s[i + j] unchecked, so a sequence cut short
    // would run past the text.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int j = 1; j < n; ++j) cp = (cp << 6) | (static_cast<unsigned char>(s[i + j]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(n);
  }
  return out;
}

TEST(Catalogue, PositionOfNames) {
  // Several spellings may share a position, but case counts, and a sound name is not a lookup
  // name: "FLUT" gives -1 although position 7's sounds start with it.
  struct Case {
    const char* name;
    int position;
  } cases[] = {
      {"Piano", 0},   {"Qanoon", 2},  {"Kanoon", 2}, {"Bazaq", 4},  {"Nay", 7},    {"Flut", 7},
      {"Cello", 13},  {"Taud", 14},   {"Santoor", -1}, {"Mzmar", -1}, {"FLUT", -1}, {"Oud", -1},
      {"piano", -1},  {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(catalogue_position(c.name), c.position) << c.name;
}

TEST(Catalogue, RowsAreInPositionOrderAndSoundNamesHaveNoLeadingZeros) {
  const auto& rows = instrument_catalogue();
  for (int p = 0; p < kInstruments; ++p) {
    EXPECT_EQ(rows[static_cast<size_t>(p)].position, p);
    // Compares addresses: instrument_at must point into the table itself, not at a copy.
    EXPECT_EQ(instrument_at(p), &rows[static_cast<size_t>(p)]);
  }
  EXPECT_EQ(instrument_at(-1), nullptr);
  EXPECT_EQ(instrument_at(15), nullptr);
  EXPECT_EQ(instrument_sound_name(*instrument_at(0), 12), "Piano12");
  EXPECT_EQ(instrument_sound_name(*instrument_at(7), 0), "FLUT0");
  EXPECT_EQ(instrument_sound_name(*instrument_at(4), 5), "Santoor5");
}

// The Arabic labels are stored shaped, in drawing order, code point for code
// point.
TEST(Catalogue, ArabicLabelsAreTheShapedForms) {
  // Drawing order runs left to right, so a word's first letter comes last: position 3 ends with
  // 0xFECB, the initial form of ain.
  struct Case {
    int position;
    std::vector<char32_t> cps;
  } cases[] = {
      {0, {0xFEEE, 0xFEE7, 0xFE8E, 0xFEF4, 0xFE91}},
      {1, {0x0631, 0xFE8E, 0xFE98, 0xFEF4, 0xFEDB}},
      {2, {0x0646, 0xFEEE, 0xFEE7, 0xFE8E, 0xFED7}},
      {3, {0x062F, 0xFEEE, 0xFECB}},
      {11, {0x0646, 0xFEEE, 0xFEF3, 0xFEA9, 0xFEAD, 0xFEEE, 0xFEDB, 0xFE8D}},
      {14, {0x0628, 0xFEEE, 0xFEDF, 0x0020, 0x062F, 0xFEEE, 0xFECB}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(code_points(instrument_at(c.position)->arabic), c.cps) << c.position;
}

}  // namespace
}  // namespace mk
