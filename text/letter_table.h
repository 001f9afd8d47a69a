#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mk {

// Stands for the empty character, as read past either end of a text. It is in
// no table and is never Arabic.
inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// One row of the letter table: the character, the code point of its isolated
// presentation form, and whether it has a final, an initial and a medial form.
// The other forms follow the isolated one: final + 1, initial + 2, medial + 3.
struct LetterRow {
  char32_t letter;
  char32_t isolated;
  std::uint8_t has_final;
  std::uint8_t has_initial;
  std::uint8_t has_medial;
};

inline constexpr int kLetterTableRows = 43;
inline constexpr int kLetterTableColumns = 5;

// The 36 letters by code point, the four lam-alef ligatures, then "(", ")" and
// "-", which map to their mirror image (the hyphen to itself).
extern const std::array<LetterRow, kLetterTableRows> kLetterTable;

// Value of `column` (0 to 4) in the row whose letter is `c`; -1 when `c` is not
// in the table or the column is out of range.
int get_unicode(char32_t c, int column);
// The same for a character given as UTF-8: it must be exactly one code point
// (an empty text is the empty character, not in the table).
int get_unicode(std::string_view utf8_character, int column);

// The table lookup of one calling object: the object's own copy of the table,
// with an index over it, built at the first lookup made through it and reused
// by every later one. Build one per object that shapes many texts in a row.
class LetterTableCache {
 public:
  bool built() const { return built_; }
  // The row for `c`, or nullptr when `c` is not in the table.
  const LetterRow* find(char32_t c) {
    if (!built_) build();
    if (c >= kDenseFirst && c <= kDenseLast) {
      const int slot = dense_[c - kDenseFirst];
      return slot == 0 ? nullptr : &rows_[slot - 1];
    }
    // Outside that range only "(", ")", "-" and the ligatures are in the table.
    const bool maybe = c < kDenseFirst ? (c == 0x28 || c == 0x29 || c == 0x2D)
                                       : (c >= 0xFEF5 && c <= 0xFEFB);
    return maybe ? find_sparse(c) : nullptr;
  }

 private:
  void build();
  const LetterRow* find_sparse(char32_t c) const;

  static constexpr char32_t kDenseFirst = 0x0621;
  static constexpr char32_t kDenseLast = 0x064A;

  bool built_ = false;
  std::array<LetterRow, kLetterTableRows> rows_{};
  // Row number + 1 for each code point from U+0621 to U+064A; 0 for none.
  std::array<std::uint8_t, kDenseLast - kDenseFirst + 1> dense_{};
  // Row numbers of the characters outside that range, found by scanning.
  std::array<std::uint8_t, kLetterTableRows> sparse_{};
  int sparse_count_ = 0;
};

int get_unicode1(LetterTableCache& cache, char32_t c, int column);
int get_unicode1(LetterTableCache& cache, std::string_view utf8_character, int column);

// The row for `c` in the constant table, or nullptr.
const LetterRow* find_letter_row(char32_t c);

// Arabic for cutting a text into runs: U+061F to U+063D, U+0641 to U+064A,
// U+FE80 to U+FEFC, and the hyphen-minus.
constexpr bool is_arabic_character(char32_t c) {
  return (c >= 0x061F && c <= 0x063D) || (c >= 0x0641 && c <= 0x064A) ||
         (c >= 0xFE80 && c <= 0xFEFC) || c == 0x002D;
}
bool is_arabic_character(std::string_view utf8_character);

}  // namespace mk
