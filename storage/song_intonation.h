// The intonation of a song: extra keys of the song file (section
// "Intonation") that older readers pass over. A song saved with the default
// intonation has none and opens with the default.
#pragma once

#include "core/app.h"
#include "platform/ini.h"

namespace mk {

inline constexpr const char* kIntonationSection = "Intonation";

// Writes the intonation in use when it is not the default: the system's
// name, the reference pitch and every class's natural and lowered cents as
// they sound, so that the song plays the same whatever becomes of the system.
void write_song_intonation(App& app, IniFile& f);
// Sets the intonation from a song's keys; the default when they are absent or
// any is out of range. The settings keep the player's own choice.
void read_song_intonation(App& app, const IniFile& f);
// The default intonation, for a song that stores none (the older layout).
void song_default_intonation(App& app);

}  // namespace mk
