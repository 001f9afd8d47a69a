#include "tuning/tuning_systems.h"

#include <cmath>

namespace mk {

namespace {

// A Holdrian comma: the 53rd part of the octave.
constexpr double kComma53 = 1200.0 / 53;

// The natural of every class as a number of Holdrian commas above C: the
// 53-comma steps of the Pythagorean notes (whole tone 9, limma 4, apotome 5).
constexpr std::array<int, kPitchClasses> kCommas53 = {0, 5, 9, 13, 18, 22, 27, 31, 36, 40, 44, 49};

// The natural of every class as a number of pure fifths (3/2) from C in the
// Pythagorean chain Eb Bb F C G D A E B F# C# G#.
constexpr std::array<int, kPitchClasses> kFifths = {0, 7, 2, -3, 4, -1, 6, 1, 8, 3, -2, 5};

std::array<double, kPitchClasses> naturals_53() {
  std::array<double, kPitchClasses> n{};
  for (int c = 0; c < kPitchClasses; ++c) n[static_cast<size_t>(c)] = kCommas53[static_cast<size_t>(c)] * kComma53 - 100.0 * c;
  return n;
}

std::array<double, kPitchClasses> naturals_pythagorean() {
  std::array<double, kPitchClasses> n{};
  const double fifth = 1200 * std::log2(1.5);
  for (int c = 0; c < kPitchClasses; ++c) {
    double cents = kFifths[static_cast<size_t>(c)] * fifth;
    cents -= 1200 * std::floor(cents / 1200);  // into the octave above C
    n[static_cast<size_t>(c)] = cents - 100.0 * c;
  }
  return n;
}

std::array<FamilyLowering, 5> uniform(double cents) {
  return {{{"Rast", cents}, {"Baiati", cents}, {"Sekah", cents}, {"Saba", cents}, {"", cents}}};
}

const std::array<TuningSystem, kTuningSystems> kSystems = {{
    {"24-EDO", "ربع تون متساوي", "24 equal quarter tones",
     "24 equal divisions of the octave (2^(n/24)), the quarter-tone scale of Mikha'il Mishaqa "
     "and of the Cairo Congress of Arab Music, 1932",
     {}, uniform(kDefaultLowered)},
    {"53-comma", "53 كوما", "53 Holdrian commas",
     "53 equal Holdrian commas (1200/53 cents): naturals on the Pythagorean steps "
     "(tone 9, limma 4, apotome 5 commas), neutral notes 2 commas below the natural, as the "
     "Syrian oud player Mohamed Alsiadi gives Arabic Rast in commas (9 7 6 9 9 7 6)",
     naturals_53(), uniform(-2 * kComma53)},
    {"AEU", "أرل-أزكي-أوزديلك", "Arel-Ezgi-Uzdilek",
     "Arel-Ezgi-Uzdilek theory of Turkish makam music: naturals a chain of pure fifths from C, "
     "the koma-flat notes (segah 8192/6561 above rast) one Pythagorean comma "
     "(531441/524288) below their natural",
     naturals_pythagorean(), uniform(-1200 * std::log2(531441.0 / 524288.0))},
    {"al-Farabi", "الفارابي", "al-Farabi",
     "al-Farabi's 'ud (Kitab al-musiqi al-kabir): Pythagorean naturals, the wusta of Zalzal at "
     "27/22 and the neutral second 12/11, each 33/32 below its Pythagorean natural",
     naturals_pythagorean(), uniform(-1200 * std::log2(33.0 / 32.0))},
}};

}  // namespace

const std::array<TuningSystem, kTuningSystems>& tuning_systems() { return kSystems; }

const TuningSystem* find_system(std::string_view name) {
  for (const TuningSystem& s : kSystems)
    if (name == s.name) return &s;
  return nullptr;
}

double family_lowering(const TuningSystem& system, std::string_view family) {
  for (const FamilyLowering& f : system.lowering)
    if (family == f.family) return f.cents;
  for (const FamilyLowering& f : system.lowering)
    if (std::string_view(f.family).empty()) return f.cents;
  return kDefaultLowered;
}

Intonation system_intonation(const TuningSystem& system, std::string_view family) {
  Intonation in;
  in.system = system.name;
  in.builtin = true;
  in.natural = system.natural;
  in.lowered.fill(family_lowering(system, family));
  return in;
}

}  // namespace mk
