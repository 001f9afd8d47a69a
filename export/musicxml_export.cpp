/*
 * Opens a song in a silent private app, turns it into a score and writes that as MusicXML, each
 * failing step ending the export with its message.
 */
#include "export/musicxml_export.h"

#include "export/musicxml_score.h"
#include "export/musicxml_writer.h"
#include "export/offline_song.h"
#include "platform/storage.h"

namespace mk {

bool export_musicxml(const std::filesystem::path& song, const std::filesystem::path& out,
                     const std::filesystem::path& app_files, std::string& error) {
  OfflineSong s(app_files, nullptr, nullptr);
  if (!s.open(song, error)) return false;
  // Checked before song_score, so a refused song builds no bars; the length may be infinite, which
  // compares correctly.
  if (s.length_ms() > kMaxScoreMs) {
    error = song.string() + " lasts longer than " + std::to_string(static_cast<int>(kMaxScoreMs / 3600000)) +
            " hours: too long for sheet music";
    return false;
  }
  std::string why;
  if (!write_file_atomic(out, musicxml_text(song_score(s)), &why)) {
    error = "cannot write " + out.string() + (why.empty() ? "" : ": " + why);
    return false;
  }
  return true;
}

}  // namespace mk
