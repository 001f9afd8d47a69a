#include "text/shape_report.h"

#include <gtest/gtest.h>

namespace mk {
namespace {

TEST(ShapeReport, OneJsonLineWithTextAndCodePoints) {
  EXPECT_EQ(shape_report_json("\xD9\x84\xD8\xA7"),  // lam alef
            "{\"shape\":\"\xEF\xBB\xBB\",\"codepoints\":[\"FEFB\"]}");
  EXPECT_EQ(shape_report_json(""), "{\"shape\":\"\",\"codepoints\":[]}");
  // Quotes, backslashes and control characters are escaped; the code points
  // are those of the display text.
  EXPECT_EQ(shape_report_json("\"a\\\t"),
            "{\"shape\":\"\\\"a\\\\\\u0009\",\"codepoints\":[\"0022\",\"0061\",\"005C\",\"0009\"]}");
  EXPECT_EQ(shape_report_json("x\xFF"), "{\"shape\":\"x\xEF\xBF\xBD\",\"codepoints\":[\"0078\",\"FFFD\"]}");
  EXPECT_EQ(shape_report_json("\xF0\x9F\x8E\xB5 ("),
            "{\"shape\":\"\xF0\x9F\x8E\xB5 )\",\"codepoints\":[\"1F3B5\",\"0020\",\"0029\"]}");
}

}  // namespace
}  // namespace mk
