#include "tuning/tuning.h"

#include "core/key_pitch.h"
#include "tuning/key_tuning.h"

namespace mk {

namespace {

// The keys each preset lowers. Rast lowers the major third and seventh above
// the root, Baiati and Saba the major second, Sekah the root itself, each in
// both octaves and never the top C3.
constexpr std::array<MaqamPreset, kMaqamPresets> kPresets{{
    {"Rast", "Do", {2, 6, 9, 13}, 4},
    {"Rast", "Re", {15, 17, 20, 22}, 4},
    {"Rast", "Mi", {16, 18, 21, 23}, 4},
    {"Rast", "Fa", {2, 5, 9, 12}, 4},
    {"Rast", "Sol", {17, 6, 22, 13}, 4},
    {"Rast", "La", {15, 18, 20, 23}, 4},
    {"Rast", "Si", {16, 19, 21, 24}, 4},
    {"Baiati", "Do", {1, 8}, 2},
    {"Baiati", "Re", {2, 9}, 2},
    {"Baiati", "Mi", {17, 22}, 2},
    {"Baiati", "Fa", {4, 11}, 2},
    {"Baiati", "Sol", {5, 12}, 2},
    {"Baiati", "La", {6, 13}, 2},
    {"Baiati", "Si", {15, 20}, 2},
    {"Sekah", "Do", {0, 7}, 2},
    {"Sekah", "Re", {1, 8}, 2},
    {"Sekah", "Mi", {2, 9}, 2},
    {"Sekah", "Fa", {3, 10}, 2},
    {"Sekah", "Sol", {4, 11}, 2},
    {"Sekah", "La", {5, 12}, 2},
    {"Sekah", "Si", {6, 13}, 2},
    {"Saba", "Do", {1, 8}, 2},
    {"Saba", "Re", {2, 9}, 2},
    {"Saba", "Mi", {17, 22}, 2},
    {"Saba", "Fa", {4, 11}, 2},
    {"Saba", "Sol", {5, 12}, 2},
    {"Saba", "La", {6, 13}, 2},
    {"Saba", "Si", {15, 20}, 2},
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

void run_preset(App& app, const MaqamPreset& preset) {
  for (int i = 0; i < preset.count; ++i) lower_key(app, preset.keys[static_cast<size_t>(i)]);
}

void apply_maqam(App& app, std::string_view family, std::string_view root) {
  intonation_follow_family(app, family);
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
