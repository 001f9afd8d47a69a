// The check of a song file that comes from outside (an upload, an imported
// collection): it must be a song file the app opens, within the limits below.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "storage/song_document.h"

namespace mk::server {

// A recorded song of an hour with both hands busy stays far below this; a
// larger file is not a performance.
inline constexpr size_t kMaxSongFileBytes = 1u << 20;
// Names, performer, e-mail, maqam and instrument texts: longer than any real
// one, short enough for the review page and the app's list.
inline constexpr size_t kMaxSongFieldBytes = 400;

// The latest time a note of a song may have, in milliseconds: a day is
// longer than any performance; past it a time is a fault or a trick (a
// cell of 1e308 showed as a negative length on the review page).
inline constexpr double kMaxSongMs = 24.0 * 3600 * 1000;

struct SongCheck {
  std::string problem;  // "" when the file is a good song file
  SongSummary summary;
};

SongCheck check_song_file(std::string_view bytes);
// A song of the older plain-text layout (performer "__" country, title,
// maqam, then the note list), which collections may hold: plain UTF-8 text
// of at least three lines. Uploads are of the current format only.
SongCheck check_legacy_song_file(std::string_view bytes);

// The published copy of an uploaded song: the file as uploaded without the
// uploader's e-mail address, which the app promises is not shown to users.
std::string published_copy(std::string_view bytes);

}  // namespace mk::server
