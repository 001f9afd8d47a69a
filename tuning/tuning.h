// Key tuning: one pitch ratio and one quarter-tone flag per key, the resets,
// and the maqam presets that lower the right keys for a family and a root.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/app.h"
#include "core/key_pitch.h"

namespace mk {

// A quarter tone lower: 2^(-1/24) to seven decimals.
inline constexpr double kQuarterTone = 0.9715318;

// Lowers key k by a quarter tone: flag 1, keytone and its sound's pitch.
void lower_key(App& app, int k);
// Raises key k back: flag 0, keytone 1, its sound's pitch 1.
void raise_key(App& app, int k);
// Every keytone 1 and every flag 0; the sounds' pitch is left alone.
void Mset_off(App& app);
// Every keytone 1 and every key's main-voice sound at pitch 1; flags stay.
void All_to_1(App& app);

// The maqam families, in the picker's order, and the roots.
inline constexpr std::array<const char*, 8> kMaqamFamilies = {"Ajam", "Nahawend", "Hujaz", "Kurd",
                                                              "Rast", "Baiati",   "Sekah", "Saba"};
inline constexpr std::array<const char*, 7> kMaqamRoots = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si"};

// One preset: the keys it lowers (count of them used) and the names of its
// lowered degrees as the maqam spells them ("G# D#" for Rast on Mi).
struct MaqamPreset {
  const char* family;
  const char* root;
  std::array<int, 4> keys;
  int count;
  const char* spelled;
};
inline constexpr int kMaqamPresets = 28;
const std::array<MaqamPreset, kMaqamPresets>& maqam_presets();
// The preset of a family and a root; nullptr for the families without
// quarter tones and for unknown names.
const MaqamPreset* find_preset(std::string_view family, std::string_view root);
// The spelling a maqam gives the lowered forms: its preset's lowered degrees
// as it names them, every other class flat. Families without quarter tones
// and unknown names spell every class flat.
ClassSpelling maqam_spelling(std::string_view family, std::string_view root);
// The same for a `mkam` name such as "Rast_Mi".
ClassSpelling maqam_spelling(std::string_view mkam);
// Lowers the preset's keys (it is always run right after Mset_off).
void run_preset(App& app, const MaqamPreset& preset);

// Applies a maqam: its family's and spelling's lowered forms, Mset_off, the preset of Rast, Baiati, Sekah or Saba, and
// then every key's main-voice sound at the pitch of its keytone, so that no
// key keeps the lowered pitch of an earlier preset.
void apply_maqam(App& app, std::string_view family, std::string_view root);

// Whether `mkam` is one of the 56 names family + "_" + root; on success
// gives the two parts.
bool recognise_maqam(std::string_view mkam, std::string* family = nullptr, std::string* root = nullptr);

// The maqam line of the status text.
inline const std::string& maqam_line(const App& app) { return app.mkam; }

// The 28 presets by name: Mset_Rast_Do ... Mset_Saba_Si.
#define MK_PRESET(family, root) \
  inline void Mset_##family##_##root(App& app) { run_preset(app, *find_preset(#family, #root)); }
#define MK_PRESET_ROOTS(family)                                                                \
  MK_PRESET(family, Do) MK_PRESET(family, Re) MK_PRESET(family, Mi) MK_PRESET(family, Fa) \
  MK_PRESET(family, Sol) MK_PRESET(family, La) MK_PRESET(family, Si)
MK_PRESET_ROOTS(Rast)
MK_PRESET_ROOTS(Baiati)
MK_PRESET_ROOTS(Sekah)
MK_PRESET_ROOTS(Saba)
#undef MK_PRESET_ROOTS
#undef MK_PRESET

}  // namespace mk
