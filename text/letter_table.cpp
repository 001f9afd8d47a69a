#include "text/letter_table.h"

#include "text/utf8.h"

namespace mk {

namespace {

constexpr LetterRow non_joining(char32_t letter, char32_t isolated) {
  return {letter, isolated, 0, 0, 0};
}
constexpr LetterRow right_joining(char32_t letter, char32_t isolated) {
  return {letter, isolated, 1, 0, 0};
}
constexpr LetterRow dual_joining(char32_t letter, char32_t isolated) {
  return {letter, isolated, 1, 1, 1};
}

int column_value(const LetterRow* row, int column) {
  if (row == nullptr) return -1;
  switch (column) {
    case 0: return static_cast<int>(row->letter);
    case 1: return static_cast<int>(row->isolated);
    case 2: return row->has_final;
    case 3: return row->has_initial;
    case 4: return row->has_medial;
    default: return -1;
  }
}

// Decodes a one-character UTF-8 text; anything else is the empty character.
char32_t single_character(std::string_view utf8) {
  if (utf8.empty()) return kNoCharacter;
  std::size_t pos = 0;
  const char32_t c = utf8_next(utf8, pos);
  return pos == utf8.size() ? c : kNoCharacter;
}

// Only these characters can be in the table; everything else is answered
// without a scan.
constexpr bool may_be_in_table(char32_t c) {
  return (c >= 0x0621 && c <= 0x064A) || (c >= 0xFEF5 && c <= 0xFEFB) ||
         c == 0x0028 || c == 0x0029 || c == 0x002D;
}

}  // namespace

const std::array<LetterRow, kLetterTableRows> kLetterTable = {{
    non_joining(0x0621, 0xFE80),    // hamza
    right_joining(0x0622, 0xFE81),  // alef with madda above
    right_joining(0x0623, 0xFE83),  // alef with hamza above
    right_joining(0x0624, 0xFE85),  // waw with hamza above
    right_joining(0x0625, 0xFE87),  // alef with hamza below
    dual_joining(0x0626, 0xFE89),   // yeh with hamza above
    right_joining(0x0627, 0xFE8D),  // alef
    dual_joining(0x0628, 0xFE8F),   // beh
    right_joining(0x0629, 0xFE93),  // teh marbuta
    dual_joining(0x062A, 0xFE95),   // teh
    dual_joining(0x062B, 0xFE99),   // theh
    dual_joining(0x062C, 0xFE9D),   // jeem
    dual_joining(0x062D, 0xFEA1),   // hah
    dual_joining(0x062E, 0xFEA5),   // khah
    right_joining(0x062F, 0xFEA9),  // dal
    right_joining(0x0630, 0xFEAB),  // thal
    right_joining(0x0631, 0xFEAD),  // reh
    right_joining(0x0632, 0xFEAF),  // zain
    dual_joining(0x0633, 0xFEB1),   // seen
    dual_joining(0x0634, 0xFEB5),   // sheen
    dual_joining(0x0635, 0xFEB9),   // sad
    dual_joining(0x0636, 0xFEBD),   // dad
    dual_joining(0x0637, 0xFEC1),   // tah
    dual_joining(0x0638, 0xFEC5),   // zah
    dual_joining(0x0639, 0xFEC9),   // ain
    dual_joining(0x063A, 0xFECD),   // ghain
    dual_joining(0x0641, 0xFED1),   // feh
    dual_joining(0x0642, 0xFED5),   // qaf
    dual_joining(0x0643, 0xFED9),   // kaf
    dual_joining(0x0644, 0xFEDD),   // lam
    dual_joining(0x0645, 0xFEE1),   // meem
    dual_joining(0x0646, 0xFEE5),   // noon
    dual_joining(0x0647, 0xFEE9),   // heh
    right_joining(0x0648, 0xFEED),  // waw
    right_joining(0x0649, 0xFEEF),  // alef maksura
    dual_joining(0x064A, 0xFEF1),   // yeh
    right_joining(0xFEF5, 0xFEF5),  // lam-alef with madda above
    right_joining(0xFEF7, 0xFEF7),  // lam-alef with hamza above
    right_joining(0xFEF9, 0xFEF9),  // lam-alef with hamza below
    right_joining(0xFEFB, 0xFEFB),  // lam-alef
    non_joining(0x0028, 0x0029),    // "(" drawn as ")"
    non_joining(0x0029, 0x0028),    // ")" drawn as "("
    non_joining(0x002D, 0x002D),    // "-"
}};

const LetterRow* find_letter_row(char32_t c) {
  if (!may_be_in_table(c)) return nullptr;
  for (const LetterRow& row : kLetterTable) {
    if (row.letter == c) return &row;
  }
  return nullptr;
}

int get_unicode(char32_t c, int column) { return column_value(find_letter_row(c), column); }

int get_unicode(std::string_view utf8_character, int column) {
  return get_unicode(single_character(utf8_character), column);
}

void LetterTableCache::build() {
  rows_ = kLetterTable;
  dense_.fill(0);
  sparse_count_ = 0;
  for (int i = 0; i < kLetterTableRows; ++i) {
    const char32_t c = rows_[i].letter;
    if (c >= kDenseFirst && c <= kDenseLast) {
      dense_[c - kDenseFirst] = static_cast<std::uint8_t>(i + 1);
    } else {
      sparse_[sparse_count_++] = static_cast<std::uint8_t>(i);
    }
  }
  built_ = true;
}

const LetterRow* LetterTableCache::find_sparse(char32_t c) const {
  if (!may_be_in_table(c)) return nullptr;
  for (int i = 0; i < sparse_count_; ++i) {
    if (rows_[sparse_[i]].letter == c) return &rows_[sparse_[i]];
  }
  return nullptr;
}

int get_unicode1(LetterTableCache& cache, char32_t c, int column) {
  return column_value(cache.find(c), column);
}

int get_unicode1(LetterTableCache& cache, std::string_view utf8_character, int column) {
  return get_unicode1(cache, single_character(utf8_character), column);
}

bool is_arabic_character(std::string_view utf8_character) {
  const char32_t c = single_character(utf8_character);
  return c != kNoCharacter && is_arabic_character(c);
}

}  // namespace mk
