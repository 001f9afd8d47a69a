#include "platform/web/picture_sizes.h"

#include <gtest/gtest.h>

namespace mk::web {
namespace {

TEST(PictureSizes, ReadsTheDensityAndEachMasterSizeAndSkipsWhatIsNotALine) {
  const PictureSizes s = parse_picture_sizes(
      "# the shipped pictures\r\n"
      "density 1.25\r\n"
      "sprites/key_white/0.webp 170 654\n"
      "Ajam.webp 1280 96\n"
      "broken.webp 12\n"            // one size
      "zero.webp 0 10\n"            // not positive
      "minus.webp -4 10\n"
      "extra.webp 1 2 3\n"          // a word too many
      "letters.webp 12px 10\n"
      "Ajam.webp 1280 98");         // a later line wins, no line break at the end
  EXPECT_DOUBLE_EQ(s.density, 1.25);
  ASSERT_EQ(s.master.size(), 2u);
  EXPECT_EQ(s.master.at("sprites/key_white/0.webp"), std::make_pair(170, 654));
  EXPECT_EQ(s.master.at("Ajam.webp"), std::make_pair(1280, 98));
}

TEST(PictureSizes, ADensityThatIsNotADecimalIsNone) {
  for (const char* text : {"density", "density x", "density 1.2.5", "density -1", "density 0"})
    EXPECT_EQ(parse_picture_sizes(text).density, 0) << text;
  EXPECT_DOUBLE_EQ(parse_picture_sizes("density 2").density, 2);
}

}  // namespace
}  // namespace mk::web
