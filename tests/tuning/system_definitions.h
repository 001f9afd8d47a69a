// The built-in tuning systems as their sources define them, computed here
// from ratios and comma counts (not taken from the app's table).
#pragma once

#include <cmath>
#include <string>

namespace mk::test {

inline double cents(double ratio) { return 1200 * std::log2(ratio); }

// The Pythagorean natural of each class above C, as the ratio of a chain of
// pure fifths: C C# D Eb E F F# G G# A Bb B.
constexpr double kPythagorean[12] = {1.0,        2187 / 2048.0, 9 / 8.0,  32 / 27.0,     81 / 64.0, 4 / 3.0,
                                     729 / 512.0, 3 / 2.0,      6561 / 4096.0, 27 / 16.0, 16 / 9.0,  243 / 128.0};

// What each built-in system's definition gives, in cents from the 12-EDO
// pitch of the class: its natural and its lowered form.
struct Expected {
  double natural, lowered;
};
inline Expected defined(const std::string& system, int c) {
  const double et = 100.0 * c;
  if (system == "24-EDO") return {0, 50.0 * (2 * c - 1) - et};  // every quarter tone 2^(1/24)
  if (system == "53-comma") {
    // The 53-comma step nearest the Pythagorean note; the neutral note two
    // commas lower.
    const double step = 1200.0 / 53;
    const double nat = step * std::round(cents(kPythagorean[c]) / step);
    return {nat - et, nat - 2 * step - et};
  }
  if (system == "AEU") {
    // The koma-flat note a Pythagorean comma below the natural: segah
    // 8192/6561 for E.
    const double r = c == 4 ? 8192 / 6561.0 : kPythagorean[c] * 524288 / 531441;
    return {cents(kPythagorean[c]) - et, cents(r) - et};
  }
  // al-Farabi: Zalzal's wusta 27/22 above C for E, the neutral second 12/11
  // above C for D, 33/32 below the Pythagorean natural otherwise.
  const double r = c == 4 ? 27 / 22.0 : c == 2 ? 12 / 11.0 : kPythagorean[c] * 32 / 33;
  return {cents(kPythagorean[c]) - et, cents(r) - et};
}

}  // namespace mk::test
