// The eight maqam families on the seven roots, as the scale pictures show
// them: the seven degrees of each scale, which keys of the 25-key keyboard
// carry them, and which of those keys the maqam lowers by a quarter tone.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace mk::art {

enum class Family { ajam, nahawend, hujaz, kurd, rast, baiati, sekah, saba };
constexpr int kFamilies = 8;
constexpr int kRoots = 7;

// Names as the app's files spell them, and their Arabic names.
const char* family_name(Family f);
const char* family_arabic(Family f);
const char* root_name(int root);    // "Do" .. "Si"
const char* root_arabic(int root);  // "دو" .. "سي"
Family family_at(int index);        // 0 Ajam .. 7 Saba, in the order of the app's classes

struct Degree {
  int pitch_class = 0;   // pitch class of the key that plays it, 0 = C
  bool lowered = false;  // the key sounds a quarter tone lower
  std::string name;      // spelled solfege name with its accidental, e.g. "Mi𝄳", "Sib"
};

struct Scale {
  Family family;
  int root;
  std::array<Degree, 7> degrees;
};

Scale scale_of(Family f, int root);

// Semitones above C1 of key k (0..24) of the keyboard.
int key_semitone(int key);
bool is_black_key(int key);

// The keys that the maqam lowers: every key of a lowered pitch class from C1
// up to B2 (the top C3 is never lowered by a maqam).
std::vector<int> lowered_keys(Family f, int root);
// Whether key k plays a degree of the scale as the maqam tunes the keyboard.
bool key_in_scale(const Scale& s, int key, int* degree = nullptr);

}  // namespace mk::art
