// The local song list "Playlist.ini": a plain text file of exactly 100 lines,
// newest song first; the first empty line ends the list.
#pragma once

#include "core/app.h"

namespace mk {

inline constexpr const char* kPlaylistFile = "Playlist.ini";

// Start-up: creates the file with 100 empty lines when it is missing, reads
// it into Playlist, resets the paging state and runs LocalMusicCheck.
void playlist_startup(App& app);
// Reads the file's lines into Playlist (lines missing at the end read "").
void read_playlist(App& app);
// Recomputes listnumber and AllPageNo from Playlist.
void LocalMusicCheck(App& app);
// Puts `Name` at the top of the list (the last entry leaves it), writes the
// file and reads it back. False when the file could not be written: the list
// is then the one on disk, and the reason is in the runtime's log.
bool save_playlist(App& app);
// Removes every entry equal to `name` (the rest move up), writes the file
// and reads it back. Does not recount the list. False as for save_playlist.
bool remove_from_playlist(App& app, const std::string& name);

// The message shown when the list file could not be written.
std::string playlist_write_failed_text(const App& app);

}  // namespace mk
