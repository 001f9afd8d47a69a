/*
 * Maps note names to pitch classes and tells whether an intonation still sounds as the default
 * one.
 */
#include "core/intonation.h"

namespace mk {

int pitch_class_of(std::string_view name) {
  for (int c = 0; c < kPitchClasses; ++c)
    if (name == kClassNames[static_cast<size_t>(c)]) return c;
  static constexpr std::array<std::pair<const char*, int>, 5> kOther = {
      {{"Db", 1}, {"D#", 3}, {"Gb", 6}, {"Ab", 8}, {"A#", 10}}};
  for (const auto& [n, c] : kOther)
    if (name == n) return c;
  return -1;
}

bool is_black_class(int c) { return c == 1 || c == 3 || c == 6 || c == 8 || c == 10; }

bool Intonation::is_default() const {
  if (reference != kDefaultReference) return false;
  // Compares the cents in use, so a player's own 0 for a natural or -50 for a lowered form still
  // counts as default.
  for (int c = 0; c < kPitchClasses; ++c)
    if (natural_cents(c) != 0 || lowered_cents(c) != kDefaultLowered) return false;
  return true;
}

}  // namespace mk
