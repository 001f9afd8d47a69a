// The built-in tuning systems: documented intonations of the maqam notes,
// each with its source, and per maqam family the lowered forms it asks for.
#pragma once

#include <array>
#include <string_view>

#include "core/intonation.h"

namespace mk {

// How far a family's lowered notes sit below their naturals, in cents.
struct FamilyLowering {
  const char* family;  // "Rast", "Baiati", "Sekah", "Saba"; "" for the toggles
  double cents;
};

struct TuningSystem {
  const char* name;     // stored in settings and songs, typed in scenarios
  const char* arabic;   // shown with the Arabic interface
  const char* english;  // shown with the English interface
  const char* source;   // where the values come from
  std::array<double, kPitchClasses> natural;  // cents from 12-EDO
  // The lowered forms for each family that lowers keys; the entry with the
  // family "" serves the toggles and every other family.
  std::array<FamilyLowering, 5> lowering;
};

inline constexpr int kTuningSystems = 4;
const std::array<TuningSystem, kTuningSystems>& tuning_systems();
// The system of that name; nullptr when there is none.
const TuningSystem* find_system(std::string_view name);
// The cents below the natural of a family's lowered notes in a system.
double family_lowering(const TuningSystem& system, std::string_view family);
// The intonation of a system for a family (its lowered forms), with the
// default reference pitch and no setting by hand.
Intonation system_intonation(const TuningSystem& system, std::string_view family);

}  // namespace mk
