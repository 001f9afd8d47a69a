// The built-in tuning systems as their sources define them, computed here
// from ratios and comma counts (not taken from the app's table), and the
// spelling of each maqam's lowered degrees from its letters.
#pragma once

#include <cmath>
#include <string>

#include "core/intonation.h"

namespace mk::test {

inline double cents(double ratio) { return 1200 * std::log2(ratio); }

// A spelled note: a letter (0 C .. 6 B) and its sharps (+1) or flats (-1).
struct Spelled {
  int letter, alter;
};
constexpr int kLetterClass[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kLetterFifths[7] = {0, 2, 4, -1, 1, 3, 5};

// The note a key of class c names: its letter, or for a black key the sharp
// of the letter below or the flat of the letter above.
inline Spelled spelled(int c, Spelling s) {
  for (int l = 0; l < 7; ++l)
    if (kLetterClass[l] == c) return {l, 0};
  for (int l = 0; l < 7; ++l) {
    if (s == Spelling::sharp && kLetterClass[l] + 1 == c) return {l, 1};
    if (s == Spelling::flat && kLetterClass[l] - 1 == c) return {l, -1};
  }
  return {0, 0};
}

// The Pythagorean pitch of a spelled note above C, in cents (a chain of pure
// fifths: a sharp is 7 fifths up, a flat 7 down).
inline double pythagorean(Spelled n) {
  double r = std::pow(1.5, kLetterFifths[n.letter] + 7 * n.alter);
  while (r >= 2) r /= 2;
  while (r < 1) r *= 2;
  return cents(r);
}

// The black keys' names: C# Eb F# G# Bb.
inline Spelling key_name_spelling(int c) { return c == 3 || c == 10 ? Spelling::flat : Spelling::sharp; }

// What each built-in system's definition gives, in cents from the 12-EDO
// pitch of the class: its natural and its lowered form, spelled `s`.
struct Expected {
  double natural, lowered;
};
inline Expected defined(const std::string& system, int c, Spelling s = Spelling::flat) {
  const double et = 100.0 * c;
  if (system == "24-EDO") return {0, 50.0 * (2 * c - 1) - et};  // every quarter tone 2^(1/24)
  // Safi al-Din's gamut has flats for its black keys; the other systems name
  // them as the keys do.
  const Spelled nat = spelled(c, system == "Safi-al-Din" ? Spelling::flat : key_name_spelling(c));
  const Spelled low = spelled(c, s);
  if (system == "53-comma" || system == "Turkish-53") {
    // The 53-comma step nearest the Pythagorean note; the neutral note two
    // commas lower (Syrian practice) or one (Turkish koma).
    const double step = 1200.0 / 53;
    auto at = [&](Spelled n) { return step * std::round(pythagorean(n) / step); };
    const double down = system == "53-comma" ? 2 * step : step;
    return {at(nat) - et, at(low) - down - et};
  }
  if (system == "AEU" || system == "Safi-al-Din") {
    // The koma-flat note a Pythagorean comma below the spelled note: segah
    // 8192/6561 for E.
    return {pythagorean(nat) - et, pythagorean(low) - cents(531441.0 / 524288) - et};
  }
  // al-Farabi: Zalzal's wusta 27/22 above C for E, the neutral second 12/11
  // above C for D: 33/32 below the Pythagorean note.
  return {pythagorean(nat) - et, pythagorean(low) - cents(33 / 32.0) - et};
}

// The spelling of a maqam preset's lowered degree on a key of class c, from
// the letters: Rast lowers its third and seventh, Baiati and Saba their
// second, Sekah its root, each on its own letter from the root's.
inline Spelling preset_spelling(const std::string& family, int root, int c) {
  const int degrees[2] = {family == "Rast" ? 2 : family == "Sekah" ? 0 : 1, family == "Rast" ? 6 : -1};
  for (int d : degrees) {
    if (d < 0) continue;
    const int letter = (root + d) % 7;
    if (kLetterClass[letter] + 1 == c) return Spelling::sharp;
  }
  return Spelling::flat;
}

}  // namespace mk::test
