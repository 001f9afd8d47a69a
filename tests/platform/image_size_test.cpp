/*
 * Builds tiny image headers byte by byte and feeds them to image_size, which must tell the format
 * from the bytes alone. One table pairs each header with the expected answer, so good and damaged
 * inputs go through the same loop at the end.
 */
#include "platform/image_size.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/storage.h"

namespace mk {
namespace {

// Appending one character at a time keeps zero bytes, which would end a plain C string literal.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

TEST(ImageSize, ReadsPngWebpAndJpegHeaders) {
  // Width and height are four-byte big-endian numbers: 0x0500 is 1280 and 0x02D0 is 720.
  const std::string png = bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0, 0, 0x05, 0x00, 0, 0, 0x02, 0xD0});
  // VP8X: 24-bit width-1 and height-1 at bytes 24 and 27.
  std::string vp8x = "RIFF" + bytes({0, 0, 0, 0}) + "WEBPVP8X" + bytes({10, 0, 0, 0, 0x10, 0, 0, 0}) +
                     bytes({0xFF, 0x04, 0x00, 0xCF, 0x02, 0x00});
  // VP8L: 14-bit width-1 and height-1 after the signature byte 0x2f.
  const unsigned w = 639, h = 359, bits = w | (h << 14);
  // The packed sizes go out lowest byte first, so the 14 bits of width-1 come before those of
  // height-1.
  std::string vp8l = "RIFF" + bytes({0, 0, 0, 0}) + "WEBPVP8L" + bytes({0, 0, 0, 0, 0x2f}) +
                     bytes({static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                            static_cast<int>((bits >> 16) & 0xFF), static_cast<int>((bits >> 24) & 0xFF)}) +
                     std::string(8, '\0');
  // JPEG: an APP0 segment, then SOF0 with height 480 and width 640.
  std::string jpeg = bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0x01, 0xE0, 0x02, 0x80,
                            3, 0, 0, 0});
  // The cut PNG keeps 20 bytes, ending after the width and before the height. The runaway JPEG
  // segment claims 0xFFFF bytes in a 12-byte input.
  struct Case {
    const char* what;
    std::string data;
    bool ok;
    int w, h;
  } cases[] = {
      {"png", png, true, 1280, 720},
      {"webp vp8x", vp8x, true, 1280, 720},
      {"webp vp8l", vp8l, true, 640, 360},
      {"jpeg", jpeg, true, 640, 480},
      {"cut png", png.substr(0, 20), false, 0, 0},
      {"text", "not a picture at all, not at all", false, 0, 0},
      {"jpeg without a frame", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xD9, 0, 0, 0, 0, 0, 0}), false, 0, 0},
      {"jpeg with a runaway segment", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}), false, 0, 0},
  };
  for (const auto& c : cases) {
    int width = -1, height = -1;
    EXPECT_EQ(image_size(c.data, width, height), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(width, c.w) << c.what;
      EXPECT_EQ(height, c.h) << c.what;
    }
  }
}


}  // namespace
}  // namespace mk
