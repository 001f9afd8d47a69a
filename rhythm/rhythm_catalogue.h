// The 120 rhythms: catalogue index s = 0..119, rhythm number 377 + s.
#pragma once

#include <array>
#include <string>

#include "core/app.h"

namespace mk {

inline constexpr int kRhythms = 120;
inline constexpr int kFirstRhythmNumber = 377;

// English label of catalogue index s ("" out of range).
const std::string& rhythm_english_name(int s);
// Arabic name of catalogue index s in reading order ("" out of range).
const std::string& rhythm_arabic_reading(int s);
// The rhythm name table: the quick-slot label of catalogue index s, Arabic
// in display form (drawn as it is) with lang 2, English with lang 1. An
// index outside 0..119 gives "".
const std::string& rhythm_name(int s, int lang);
// The four quick-slot labels of `slots` (catalogue indexes) after app.lang.
void rhythm_name_table(const App& app, const std::array<int, 4>& slots,
                       std::array<std::string, 4>& labels);
// The sound resource name of a rhythm number ("" for -1 or out of range):
// the English label with spaces as "_", later repeats of a label numbered.
const std::string& rhythm_resource_name(int number);
// The sound of a rhythm number; kNoSound for none.
SoundId rhythm_sound(App& app, int number);

}  // namespace mk
