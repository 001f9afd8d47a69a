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

}  // namespace mk
