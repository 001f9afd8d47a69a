// Fuzz target for the Arabic shaping. Every input is used twice: its bytes as
// UTF-8 (bad bytes included), and mapped to a sequence of code points drawn
// mostly from the characters the shaping treats specially, with arbitrary
// 24-bit values mixed in. A failed check aborts with a message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/arabic_shaping.h"
#include "text/utf8.h"

namespace {

using mk::adjust_arabic_text;
using mk::adjust_arabic_text1;
using mk::utf8_decode;
using mk::utf8_encode;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "shape_fuzz: check failed: %s\n", what);
    std::abort();
  }
}

constexpr char32_t kAlphabet[] = {
    0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0626, 0x0627, 0x0628, 0x0629, 0x062A, 0x062B,
    0x062C, 0x062D, 0x062E, 0x062F, 0x0630, 0x0631, 0x0632, 0x0633, 0x0634, 0x0635, 0x0636,
    0x0637, 0x0638, 0x0639, 0x063A, 0x0641, 0x0642, 0x0643, 0x0644, 0x0645, 0x0646, 0x0647,
    0x0648, 0x0649, 0x064A, 0x0644, 0x0644, 0x0644, 0x0627, 0x0627, 0x0622, 0x0623, 0x0625,
    ' ',    ' ',    ' ',    ' ',    '(',    ')',    '-',    '0',    '7',    'a',    'z',
    0x0660, 0x064B, 0x064E, 0x0652, 0x0640, 0x060C, 0x061F, 0x0620, 0x063B, 0x063D, 0x063E,
    0xFE80, 0xFE8F, 0xFE91, 0xFEDF, 0xFEF5, 0xFEF6, 0xFEF7, 0xFEF9, 0xFEFB, 0xFEFC, 0xFEFD,
    0xFFFD, 0xD800, 0x0000, 0x00A0, 0x0009, 0x10FFFF, 0x110000, mk::kNoCharacter,
};
constexpr std::size_t kAlphabetSize = sizeof kAlphabet / sizeof kAlphabet[0];

std::u32string code_points_from(const std::uint8_t* data, std::size_t size) {
  std::u32string text;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (b >= 0xF0 && i + 3 < size) {
      text.push_back(char32_t{data[i + 1]} << 16 | char32_t{data[i + 2]} << 8 | data[i + 3]);
      i += 3;
    } else {
      text.push_back(kAlphabet[b % kAlphabetSize]);
    }
  }
  return text;
}

bool is_ligature_alef(char32_t c) {
  return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627;
}

std::u32string collapse_spaces(const std::u32string& text) {
  std::u32string out;
  for (char32_t c : text) {
    if (c == U' ' && !out.empty() && out.back() == U' ') continue;
    out.push_back(c);
  }
  return out;
}

std::u32string swap_parentheses(std::u32string text) {
  for (char32_t& c : text) c = c == U'(' ? U')' : c == U')' ? U'(' : c;
  return text;
}

void check_code_points(const std::u32string& text) {
  mk::LetterTableCache cache;
  const std::u32string shaped = adjust_arabic_text(text);
  check(adjust_arabic_text1(cache, text) == shaped, "cached entry differs");
  check(adjust_arabic_text(utf8_encode(text)) == utf8_encode(shaped), "UTF-8 entry differs");
  if (text.size() < 2) {
    check(shaped == text, "short text changed");
    return;
  }
  // One character less per lam-alef ligature and per space that follows a
  // space (each sequence of spaces comes out as one space).
  std::size_t ligatures = 0, extra_spaces = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    ligatures += text[i] == 0x0644 && is_ligature_alef(text[i + 1]);
    extra_spaces += text[i] == U' ' && text[i + 1] == U' ';
  }
  check(shaped.size() == text.size() - ligatures - extra_spaces, "length");
  // Shaping the display text gives the reading order with the chosen forms.
  const std::u32string expected = collapse_spaces(swap_parentheses(mk::choose_arabic_forms(text)));
  check(adjust_arabic_text(shaped) == expected, "round trip");
}

void check_utf8(std::string_view bytes) {
  const std::string shaped = adjust_arabic_text(bytes);
  check(utf8_encode(utf8_decode(shaped)) == shaped, "output is not well-formed UTF-8");
  check(shaped == utf8_encode(adjust_arabic_text(utf8_decode(bytes))), "UTF-8 decoding");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_utf8(std::string_view(reinterpret_cast<const char*>(data), size));
  check_code_points(code_points_from(data, size));
  return 0;
}
