/*
 * Keeps the song list in memory in step with its file. A change builds a full set of lines, writes
 * it and reads the file back, so that Playlist shows what is on disk even after a failed write.
 * Start-up sets the page size before it counts the songs. Saving and removing do not recount:
 * listnumber and AllPageNo stay as they were until LocalMusicCheck runs.
 */
#include "storage/playlist.h"

#include <algorithm>

namespace mk {

void read_playlist(App& app) {
  auto lines = app.storage().read_lines(kPlaylistFile);
  // The blank fill comes first, so an unreadable or short file leaves empty entries instead of
  // songs from the previous read.
  app.Playlist.assign(static_cast<size_t>(app.MaxPlaylist), "");
  if (!lines) return;
  for (size_t i = 0; i < app.Playlist.size() && i < lines->size(); ++i) app.Playlist[i] = (*lines)[i];
}

void playlist_startup(App& app) {
  app.MaxPlaylist = kPlaylistSize;
  app.Playlist.assign(kPlaylistSize, "");
  if (!app.storage().exists(kPlaylistFile) &&
      !app.storage().write_lines(kPlaylistFile, std::vector<std::string>(kPlaylistSize)))
    app.rt.log("Song list not written: " + app.storage().last_error());
  read_playlist(app);
  app.MaximumPageMusic = 48;
  app.startlist = app.AllPageNo = app.RecentPageNo = 1;
  app.homelist = app.up10list = app.up1list = app.dn1list = app.dn10list = app.endlist = 0;
  app.s = 0;
  LocalMusicCheck(app);
}

void LocalMusicCheck(App& app) {
  int n = static_cast<int>(app.Playlist.size());
  app.listnumber = n;
  for (int i = 0; i < n; ++i)
    if (app.Playlist[static_cast<size_t>(i)].empty()) {
      app.listnumber = i;
      break;
    }
  int per = app.MaximumPageMusic > 0 ? app.MaximumPageMusic : 48;
  // Rounds up: 49 songs at 48 a page give (49 + 47) / 48 = 2 pages, and an empty list still has
  // one.
  app.AllPageNo = std::max(1, (app.listnumber + per - 1) / per);
}

namespace {

bool write_playlist(App& app, const std::vector<std::string>& lines) {
  const bool ok = app.storage().write_lines(kPlaylistFile, lines);
  if (!ok) app.rt.log("Song list not written: " + app.storage().last_error());
  read_playlist(app);
  return ok;
}

}  // namespace

std::string playlist_write_failed_text(const App& app) {
  return app.lang == 2 ? "تعذر تحديث قائمة المعزوفات" : "The song list could not be updated";
}

bool save_playlist(App& app) {
  std::vector<std::string> lines(kPlaylistSize);
  lines[0] = app.Name;
  for (size_t i = 1; i < lines.size() && i - 1 < app.Playlist.size(); ++i) lines[i] = app.Playlist[i - 1];
  return write_playlist(app, lines);
}

bool remove_from_playlist(App& app, const std::string& name) {
  std::vector<std::string> lines;
  for (const auto& entry : app.Playlist)
    if (entry != name) lines.push_back(entry);
  // The file keeps its 100 lines.
  lines.resize(kPlaylistSize);
  return write_playlist(app, lines);
}

}  // namespace mk
