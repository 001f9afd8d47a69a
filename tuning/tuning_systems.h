// The built-in tuning systems: documented intonations of the maqam notes,
// each with its source, and per maqam family the lowered forms it asks for.
#pragma once

#include <array>
#include <string_view>

#include "core/intonation.h"

namespace mk {

// How far a family's lowered notes sit below their spelled naturals, in cents.
struct FamilyLowering {
  const char* family;  // "Rast", "Baiati", "Sekah", "Saba"; "" for the toggles
  double cents;
};

struct TuningSystem {
  const char* name;     // stored in settings and songs, typed in scenarios
  const char* arabic;   // shown with the Arabic interface
  const char* english;  // shown with the English interface
  const char* source;   // where the values come from, in English
  std::array<double, kPitchClasses> natural;  // cents from 12-EDO
  // The lowered forms for each family that lowers keys; the entry with the
  // family "" serves the toggles and every other family.
  std::array<FamilyLowering, 5> lowering;
  const char* source_arabic = "";  // the same source, in Arabic
  // Cents from 12-EDO of each black class spelled as the sharp of the white
  // key below (C# D# F# G# A#) and as the flat of the white key above
  // (Db Eb Gb Ab Bb); a lowered form lies its family's step below the note
  // it is spelled from. White classes use their natural.
  std::array<double, kPitchClasses> sharp{};
  std::array<double, kPitchClasses> flat{};
};

inline constexpr int kTuningSystems = 6;
const std::array<TuningSystem, kTuningSystems>& tuning_systems();
// The system of that name; nullptr when there is none.
const TuningSystem* find_system(std::string_view name);
// The cents below the spelled natural of a family's lowered notes.
double family_lowering(const TuningSystem& system, std::string_view family);
// Cents from its natural of the lowered form of class c, spelled so, for a
// family.
double spelled_lowering(const TuningSystem& system, int c, Spelling spelling, std::string_view family);
// The intonation of a system for a family (its lowered forms) and a
// spelling, with the default reference pitch and no setting by hand.
Intonation system_intonation(const TuningSystem& system, std::string_view family,
                             const ClassSpelling& spelling = {});

}  // namespace mk
