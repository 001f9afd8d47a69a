// The song file: an INI document named after the song (section "Piano_2.0"
// marks the current format) holding the grid, the tuning, the instruments,
// the maqam and the rhythm of one performance; and its readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/app.h"
#include "storage/song_document.h"

namespace mk {

// Longest song name, in UTF-8 bytes (the file name adds ".ini").
inline constexpr size_t kMaxSongNameBytes = 200;

// Why a (shaped) song name may not become a file name; "" when it may:
// empty, "." or "..", a "/" or "\", a control character, longer than
// kMaxSongNameBytes, or the name of one of the app's own files.
std::string song_name_problem(std::string_view name);
bool song_name_ok(std::string_view name);
// Whether `name` (without ".ini") is one of the files the app keeps under a
// name of its own (the song list, the settings ...), letter case aside.
bool is_app_file_name(std::string_view name);

// The date of a song: day/month/year. ("5/3/2026.").
std::string music_date(const DateTime& d);

// Writes the current performance as the song `Name` (steps of the save
// control's dialog reply, after the name was shaped and checked). False when
// the file could not be written.
bool write_song(App& app);

// Opens the local song named `select`; nothing changes when its file is
// missing.
void load(App& app);
// Opens library song `Name` of catalogue page `pageonline`.
void loadARB(App& app);
// Reads the document `Name`.ini of the app's storage (keeps `Music Row`).
void LoadNew(App& app);
// Reads the document at `path` (MaxRow from the highest nonzero row).
void LoadNew1(App& app, const std::string& path);

// Key k lowered by a quarter tone / made natural: its chromatic flag,
// keytone[k] and its main-voice sound's pitch. Outside 0..24: nothing.
void OldToNewTone1(App& app, int k);
void OldToNewTone2(App& app, int k);

// Reads a song of the older plain-text layout at `path`.
void load_legacy(App& app, const std::string& path);

}  // namespace mk
