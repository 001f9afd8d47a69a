// Songs of the older plain-text layout: a 24-key note list of key numbers and
// delays, one quarter-tone flag per key, no instrument and no rhythm. They
// are read into the grid and the tuning; the file is never written back.
#pragma once

#include <string>

#include "core/app.h"

namespace mk {

// Old key n (1..24, chromatic from C1) to the current key index; -1 outside.
int old_key_index(int n);

// Converts the note list `key` / `time` into the grid (presses at the summed
// delays, releases 200 ms later), counting the notes and the length.
void ConverterOldToNew(App& app);
// Counts the notes of the list: music_time, counttime, MaxRow.
void key_time(App& app);
// Old key numbers of the counted notes to new key index + 1.
void KeyConvert(App& app);
// Sets every key's ratio from its chromatic flag.
void OldToNewTone(App& app);
// The convert action: at most 299 notes read from now on, delays divided by 4.
void convert_note_list(App& app);

}  // namespace mk
