#include "tuning/tuning.h"

#include "core/key_pitch.h"
#include "tuning/key_tuning.h"

namespace mk {

namespace {

// The keys each preset lowers. Rast lowers the major third and seventh above
// the root, Baiati and Saba the major second, Sekah the root itself, each in
// both octaves and never the top C3. Each lowered degree is spelled on its
// own letter: the third on the third letter from the root, and so on (Rast
// on Mi lowers G# and D#, not Ab and Eb).
constexpr std::array<MaqamPreset, kMaqamPresets> kPresets{{
    {"Rast", "Do", {2, 6, 9, 13}, 4, "E B"},
    {"Rast", "Re", {15, 17, 20, 22}, 4, "F# C#"},
    {"Rast", "Mi", {16, 18, 21, 23}, 4, "G# D#"},
    {"Rast", "Fa", {2, 5, 9, 12}, 4, "A E"},
    {"Rast", "Sol", {17, 6, 22, 13}, 4, "B F#"},
    {"Rast", "La", {15, 18, 20, 23}, 4, "C# G#"},
    {"Rast", "Si", {16, 19, 21, 24}, 4, "D# A#"},
    {"Baiati", "Do", {1, 8}, 2, "D"},
    {"Baiati", "Re", {2, 9}, 2, "E"},
    {"Baiati", "Mi", {17, 22}, 2, "F#"},
    {"Baiati", "Fa", {4, 11}, 2, "G"},
    {"Baiati", "Sol", {5, 12}, 2, "A"},
    {"Baiati", "La", {6, 13}, 2, "B"},
    {"Baiati", "Si", {15, 20}, 2, "C#"},
    {"Sekah", "Do", {0, 7}, 2, "C"},
    {"Sekah", "Re", {1, 8}, 2, "D"},
    {"Sekah", "Mi", {2, 9}, 2, "E"},
    {"Sekah", "Fa", {3, 10}, 2, "F"},
    {"Sekah", "Sol", {4, 11}, 2, "G"},
    {"Sekah", "La", {5, 12}, 2, "A"},
    {"Sekah", "Si", {6, 13}, 2, "B"},
    {"Saba", "Do", {1, 8}, 2, "D"},
    {"Saba", "Re", {2, 9}, 2, "E"},
    {"Saba", "Mi", {17, 22}, 2, "F#"},
    {"Saba", "Fa", {4, 11}, 2, "G"},
    {"Saba", "Sol", {5, 12}, 2, "A"},
    {"Saba", "La", {6, 13}, 2, "B"},
    {"Saba", "Si", {15, 20}, 2, "C#"},
}};

template <size_t N>
bool one_of(std::string_view s, const std::array<const char*, N>& names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

}  // namespace

void lower_key(App& app, int k) {
  if (k < 0 || k >= kKeys) return;
  tonekey_sub(app, flag_of_key(k)) = 1;
  app.keytone[k] = kQuarterTone;
  tune_key_sound(app, k);
}

void raise_key(App& app, int k) {
  if (k < 0 || k >= kKeys) return;
  tonekey_sub(app, flag_of_key(k)) = 0;
  app.keytone[k] = 1;
  tune_key_sound(app, k);
}

void Mset_off(App& app) {
  app.keytone.fill(1);
  app.Tonekeysub.fill(0);
  latest_note_follows_tuning(app);
}

void All_to_1(App& app) {
  for (int k = 0; k < kKeys; ++k) {
    app.keytone[k] = 1;
    tune_key_sound(app, k);
  }
}

const std::array<MaqamPreset, kMaqamPresets>& maqam_presets() { return kPresets; }

const MaqamPreset* find_preset(std::string_view family, std::string_view root) {
  for (const MaqamPreset& p : kPresets)
    if (family == p.family && root == p.root) return &p;
  return nullptr;
}

ClassSpelling maqam_spelling(std::string_view family, std::string_view root) {
  ClassSpelling spelling{};
  const MaqamPreset* p = find_preset(family, root);
  if (!p) return spelling;
  std::string_view names = p->spelled;
  while (!names.empty()) {
    const size_t cut = names.find(' ');
    const std::string_view name = names.substr(0, cut);
    const int c = pitch_class_of(name);
    if (c >= 0 && name.size() == 2 && name[1] == '#') spelling[static_cast<size_t>(c)] = Spelling::sharp;
    names = cut == std::string_view::npos ? std::string_view() : names.substr(cut + 1);
  }
  return spelling;
}

ClassSpelling maqam_spelling(std::string_view mkam) {
  std::string family, root;
  if (!recognise_maqam(mkam, &family, &root)) return {};
  return maqam_spelling(family, root);
}

void run_preset(App& app, const MaqamPreset& preset) {
  for (int i = 0; i < preset.count; ++i) lower_key(app, preset.keys[static_cast<size_t>(i)]);
}

void apply_maqam(App& app, std::string_view family, std::string_view root) {
  intonation_follow_maqam(app, family, maqam_spelling(family, root));
  Mset_off(app);
  if (const MaqamPreset* p = find_preset(family, root)) run_preset(app, *p);
  // Keys the preset did not lower may still sound at the lowered pitch of the
  // tuning before; bring them back to their keytone.
  for (int k = 0; k < kKeys; ++k)
    if (app.keytone[k] == 1) tune_key_sound(app, k);
}

bool recognise_maqam(std::string_view mkam, std::string* family, std::string* root) {
  size_t cut = mkam.find('_');
  if (cut == std::string_view::npos) return false;
  std::string_view f = mkam.substr(0, cut), r = mkam.substr(cut + 1);
  if (!one_of(f, kMaqamFamilies) || !one_of(r, kMaqamRoots)) return false;
  if (family) *family = std::string(f);
  if (root) *root = std::string(r);
  return true;
}

}  // namespace mk
