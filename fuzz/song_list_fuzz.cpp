// The local song list "Playlist.ini" and a library list file, read as the
// song list screen and the library grid read them.
#include <cstdint>

#include "fuzz/fuzz_app.h"
#include "library/catalogue.h"
#include "storage/playlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& f = mk::fuzz::fuzz_app();
  auto text = mk::fuzz::as_text(data, size);
  f.storage().write_text(mk::kPlaylistFile, text);
  mk::read_playlist(*f.app);
  mk::LocalMusicCheck(*f.app);
  f.storage().write_text(mk::list_file(0), text);
  f.app->pageonline = 0;
  mk::refreshgrid(*f.app, "");
  return 0;
}
