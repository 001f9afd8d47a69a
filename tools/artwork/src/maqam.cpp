#include "maqam.h"

#include <cmath>

namespace mk::art {

namespace {

const char* const kFamilyNames[kFamilies] = {"Ajam", "Nahawend", "Hujaz", "Kurd",
                                             "Rast", "Baiati",   "Sekah", "Saba"};
const char* const kFamilyArabic[kFamilies] = {"عجم", "نهاوند", "حجاز", "كرد",
                                              "راست", "بياتي", "سيكاه", "صبا"};
const char* const kRootNames[kRoots] = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si"};
const char* const kRootArabic[kRoots] = {"دو", "ري", "مي", "فا", "صول", "لا", "سي"};
constexpr int kNatural[kRoots] = {0, 2, 4, 5, 7, 9, 11};

// Each degree as the semitone of its key above the root's key, and whether
// that key is lowered a quarter tone. The lowered degrees are the ones the
// keyboard's presets lower: Rast the third and seventh, Baiati and Saba the
// second, Sekah the root. Degrees of the full maqam that would need a second
// quarter-tone step (the fifth of Sekah) take the nearest natural key.
struct Step {
  int semis;
  bool lowered;
};
const Step kSteps[kFamilies][7] = {
    /* ajam */ {{0, false}, {2, false}, {4, false}, {5, false}, {7, false}, {9, false}, {11, false}},
    /* nahawend */ {{0, false}, {2, false}, {3, false}, {5, false}, {7, false}, {8, false}, {11, false}},
    /* hujaz */ {{0, false}, {1, false}, {4, false}, {5, false}, {7, false}, {8, false}, {10, false}},
    /* kurd */ {{0, false}, {1, false}, {3, false}, {5, false}, {7, false}, {8, false}, {10, false}},
    /* rast */ {{0, false}, {2, false}, {4, true}, {5, false}, {7, false}, {9, false}, {11, true}},
    /* baiati */ {{0, false}, {2, true}, {3, false}, {5, false}, {7, false}, {8, false}, {10, false}},
    /* sekah */ {{0, true}, {1, false}, {3, false}, {5, false}, {7, false}, {8, false}, {10, false}},
    /* saba */ {{0, false}, {2, true}, {3, false}, {4, false}, {7, false}, {8, false}, {10, false}},
};

constexpr int kWhiteSemis[15] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24};
constexpr int kBlackSemis[10] = {1, 3, 6, 8, 10, 13, 15, 18, 20, 22};

std::string accidental(double quarter_steps_x2) {
  // Argument: the accidental in semitones times 2 (so half-flat is -1).
  switch (int(std::lround(quarter_steps_x2))) {
    case -4: return "𝄫";
    case -3: return "♭𝄳";
    case -2: return "♭";
    case -1: return "𝄳";
    case 0: return "";
    case 1: return "𝄲";
    case 2: return "♯";
    case 3: return "♯𝄲";
    case 4: return "𝄪";
    default: return "?";
  }
}

}  // namespace

const char* family_name(Family f) { return kFamilyNames[int(f)]; }
const char* family_arabic(Family f) { return kFamilyArabic[int(f)]; }
const char* root_name(int root) { return kRootNames[root]; }
const char* root_arabic(int root) { return kRootArabic[root]; }
Family family_at(int index) { return Family(index); }

int key_semitone(int key) { return key < 15 ? kWhiteSemis[key] : kBlackSemis[key - 15]; }
bool is_black_key(int key) { return key >= 15; }

Scale scale_of(Family f, int root) {
  Scale s{f, root, {}};
  for (int i = 0; i < 7; ++i) {
    const Step& st = kSteps[int(f)][i];
    Degree& d = s.degrees[i];
    d.pitch_class = (kNatural[root] + st.semis) % 12;
    d.lowered = st.lowered;
    int letter = (root + i) % 7;
    // Sounding pitch in half-semitones relative to the letter's natural note.
    int sounding2 = (kNatural[root] + st.semis) * 2 - (st.lowered ? 1 : 0);
    int diff2 = sounding2 - kNatural[letter] * 2;
    while (diff2 > 12) diff2 -= 24;
    while (diff2 < -12) diff2 += 24;
    d.name = std::string(kRootNames[letter]) + accidental(diff2);
  }
  return s;
}

std::vector<int> lowered_keys(Family f, int root) {
  Scale s = scale_of(f, root);
  std::vector<int> keys;
  for (int k = 0; k < 25; ++k) {
    int semi = key_semitone(k);
    if (semi >= 24) continue;  // C3 stays natural
    for (const Degree& d : s.degrees) {
      if (d.lowered && d.pitch_class == semi % 12) keys.push_back(k);
    }
  }
  return keys;
}

bool key_in_scale(const Scale& s, int key, int* degree) {
  int semi = key_semitone(key);
  bool key_lowered = false;
  for (int k : lowered_keys(s.family, s.root)) key_lowered |= (k == key);
  for (int i = 0; i < 7; ++i) {
    const Degree& d = s.degrees[i];
    if (d.pitch_class == semi % 12 && d.lowered == key_lowered) {
      if (degree) *degree = i;
      return true;
    }
  }
  return false;
}

}  // namespace mk::art
