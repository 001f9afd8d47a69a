/*
 * Finds a picture's width and height by reading fixed header fields, without decoding pixels.
 * image_size() tries the PNG, WebP and JPEG readers in turn; each checks the signature and the
 * length before it reads further. image_file_size() loads only the start of a file and passes it
 * on.
 */
#include "platform/image_size.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace mk {

namespace {

// char may be signed; without the cast 0xFF would widen to 0xFFFFFFFF and spoil the shifts and
// comparisons.
uint32_t byte(std::string_view b, size_t i) { return static_cast<uint8_t>(b[i]); }
uint32_t be16(std::string_view b, size_t i) { return byte(b, i) << 8 | byte(b, i + 1); }
uint32_t le16(std::string_view b, size_t i) { return byte(b, i) | byte(b, i + 1) << 8; }
uint32_t le24(std::string_view b, size_t i) { return le16(b, i) | byte(b, i + 2) << 16; }

bool png(std::string_view b, int& w, int& h) {
  if (b.size() < 24 || b.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return false;
  w = static_cast<int>(be16(b, 16) << 16 | be16(b, 18));
  h = static_cast<int>(be16(b, 20) << 16 | be16(b, 22));
  return true;
}

bool webp(std::string_view b, int& w, int& h) {
  if (b.size() < 30 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WEBP") return false;
  std::string_view kind = b.substr(12, 4);
  if (kind == "VP8X") {
    // Stored as the size less one in 24 bits: 799 means 800 pixels.
    w = static_cast<int>(le24(b, 24) + 1);
    h = static_cast<int>(le24(b, 27) + 1);
  } else if (kind == "VP8L") {
    // Width less one is in the low 14 bits, height less one in the next 14.
    const uint32_t bits = le16(b, 21) | le16(b, 23) << 16;
    w = static_cast<int>((bits & 0x3FFF) + 1);
    h = static_cast<int>(((bits >> 14) & 0x3FFF) + 1);
  } else if (kind == "VP8 ") {
    // The upper two bits of each field hold a scaling hint, not size.
    w = static_cast<int>(le16(b, 26) & 0x3FFF);
    h = static_cast<int>(le16(b, 28) & 0x3FFF);
  } else {
    return false;
  }
  return true;
}

// Walks the JPEG segments to the first frame header (SOF0..SOF15 but the
// tables DHT, JPG and DAC).
bool jpeg(std::string_view b, int& w, int& h) {
  if (b.size() < 4 || byte(b, 0) != 0xFF || byte(b, 1) != 0xD8) return false;
  size_t i = 2;
  while (i + 9 < b.size()) {
    if (byte(b, i) != 0xFF) return false;
    const uint32_t marker = byte(b, i + 1);
    // Extra 0xFF bytes may pad the space before a marker.
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // The frame header gives height before width.
      h = static_cast<int>(be16(b, i + 5));
      w = static_cast<int>(be16(b, i + 7));
      return true;
    }
    // The segment length counts its own two bytes but not the marker's two: a length of 16 moves
    // on by 18. Even a length of 0 moves forward, so the loop ends.
    i += 2 + be16(b, i + 2);
  }
  return false;
}

}  // namespace

bool image_size(std::string_view bytes, int& width, int& height) {
  width = height = 0;
  if (!png(bytes, width, height) && !webp(bytes, width, height) && !jpeg(bytes, width, height))
    return false;
  // Also refuses a PNG size of 2^31 or more, which turns negative as an int.
  return width > 0 && height > 0;
}

bool image_file_size(const std::filesystem::path& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string head(kImageHeaderBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cuts the buffer to what was read, so the length checks hold for short files.
  head.resize(static_cast<size_t>(in.gcount()));
  return image_size(head, width, height) && width > 0 && height > 0;
}

}  // namespace mk
