// The 120 rhythms: catalogue index s = 0..119, rhythm number 377 + s.
#pragma once

#include <string>

#include "core/app.h"

namespace mk {

inline constexpr int kRhythms = 120;
inline constexpr int kFirstRhythmNumber = 377;

// English label of catalogue index s ("" out of range).
const std::string& rhythm_english_name(int s);
// The sound resource name of a rhythm number ("" for -1 or out of range):
// the English label with spaces as "_", later repeats of a label numbered.
const std::string& rhythm_resource_name(int number);
// The sound of a rhythm number; kNoSound for none.
SoundId rhythm_sound(App& app, int number);

}  // namespace mk
