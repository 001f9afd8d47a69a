// The screens' bidirectional text on its own (the browser build has no
// FriBidi): the lines that went wrong, wrapping, and isolates.
#include <gtest/gtest.h>

#include "text/bidi_text.h"
#include "text/utf8.h"
#include "text_test_util.h"

namespace mk {
namespace {

using testing::hex;

std::u32string u32(const char* utf8) { return utf8_decode(utf8); }
// The display text read from the right: what a reader of Arabic sees first.
std::u32string from_right(std::u32string s) { return {s.rbegin(), s.rend()}; }

TEST(BidiText, NumbersAndPathsStayWhereTheSentencePutsThem) {
  // "الضبط: 53 كوما": read from the right, the label, its colon, the number
  // (drawn left to right), then the unit.
  const std::u32string label = bidi_display(u32("الضبط: 53 كوما"));
  EXPECT_EQ(label.rfind(U':'), label.size() - 6) << "the colon follows the label, to its left";
  EXPECT_NE(label.find(U" 53 "), std::u32string::npos);
  EXPECT_LT(label.find(U"53"), label.find(U" :"));
  // A path in an isolate keeps its own order, slash first.
  const std::u32string path = bidi_display(u32("الى ") + utf8_decode(isolate("/tmp/a b/rast test.wav")));
  EXPECT_NE(path.find(U"/tmp/a b/rast test.wav "), std::u32string::npos) << hex(path);
  EXPECT_EQ(path.find(0x2068), std::u32string::npos) << "the marks are not drawn";
  // Latin text alone reads left to right in a left-to-right line.
  EXPECT_EQ(bidi_display(u32("A4 = 440.0 Hz (x)"), false), U"A4 = 440.0 Hz (x)");
  EXPECT_EQ(from_right(bidi_display(u32("(ب)"))).front(), U')') << "the first bracket, mirrored, opens leftward";
}

TEST(BidiText, LinesBreakInReadingOrder) {
  const auto lines = bidi_lines("واحد اثنان ثلاثة أربعة 12345678901234567890", 12);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], bidi_display(std::string_view("واحد اثنان")));
  EXPECT_EQ(lines[1], bidi_display(std::string_view("ثلاثة أربعة")));
  EXPECT_EQ(lines[2], "12345678901234567890") << "a longer word stands alone";
  EXPECT_TRUE(bidi_lines("", 10).empty());
  EXPECT_EQ(isolate("a\xFF"), "\xE2\x81\xA8" "a\xEF\xBF\xBD" "\xE2\x81\xA9") << "bad bytes become U+FFFD";
}

}  // namespace
}  // namespace mk
