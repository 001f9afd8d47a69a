// maqamkeys --export SONG OUT.musicxml: a song file written as sheet music
// (MusicXML 3.1) for notation programs.
#pragma once

#include <filesystem>
#include <string>

namespace mk {

// Writes the song at `song` as MusicXML into `out`; false with a message in
// `error`, nothing written then. `app_files` are the shipped files.
bool export_musicxml(const std::filesystem::path& song, const std::filesystem::path& out,
                     const std::filesystem::path& app_files, std::string& error);

}  // namespace mk
