/*
 * Undoes Arabic shaping by searching the letter table for the row whose range of forms holds a
 * character; the UTF-8 overload decodes, calls the UTF-32 one and encodes the result.
 */
#include "text/plain_letters.h"

#include "text/letter_table.h"
#include "text/utf8.h"

namespace mk {

namespace {

constexpr char32_t kLam = 0x0644;

// The alef of each lam-alef ligature, by its isolated form.
char32_t ligature_alef(char32_t isolated) {
  switch (isolated) {
    case 0xFEF5: return 0x0622;
    case 0xFEF7: return 0x0623;
    case 0xFEF9: return 0x0625;
    case 0xFEFB: return 0x0627;
    default: return 0;
  }
}

}  // namespace

std::u32string plain_letters(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    bool done = false;
    if (c >= 0xFE70 && c <= 0xFEFF) {
      for (const LetterRow& row : kLetterTable) {
        const char32_t iso = row.isolated;
        if (iso < 0xFE70) continue;  // the punctuation rows
        // The range ends at the last form the row has: 0xFE91 lies in beh's 0xFE8F to 0xFE92 and
        // gives 0x0628, while 0xFEFC falls in the lam-alef row and gives two letters.
        const char32_t last = iso + (row.has_medial ? 3 : row.has_final ? 1 : 0);
        if (c < iso || c > last) continue;
        if (char32_t alef = ligature_alef(iso)) {
          out.push_back(kLam);
          out.push_back(alef);
        } else {
          out.push_back(row.letter);
        }
        done = true;
        break;
      }
    }
    if (!done) out.push_back(c);
  }
  return out;
}

std::string plain_letters(std::string_view utf8) { return utf8_encode(plain_letters(utf8_decode(utf8))); }

}  // namespace mk
