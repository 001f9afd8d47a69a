// Every song shipped in the built-in collection, read as the app reads it:
// it plays every note it stores (no press at 0 ms, which the player takes
// for an empty cell and which silences the key's whole column), its length
// is in seconds and ends a little after its last note, and its press count
// is its notes'.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "export/offline_song.h"
#include "platform/ini.h"
#include "storage/song_document.h"
#include "tests/support/app_fixture.h"

namespace mk::test {
namespace {

namespace fs = std::filesystem;

// A recording stops when its player reaches the record button: seconds
// after the last note, not minutes.
constexpr double kMostTailMs = 5000;

TEST(ShippedSongs, EachPlaysAllItsNotesAndLastsAsLongAsThey) {
  const fs::path folder = fs::path(MAQAMKEYS_SOURCE_DIR) / "assets-src/library/shareFile0/arb";
  int songs = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".ini") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++songs;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const IniDocument doc = IniDocument::parse(text);
    if (doc.has_section("Piano_2.0")) {
      for (const SongCell& c : song_cells(doc, 100000)) EXPECT_GT(c.ms, 0) << c.key << "-" << c.row;
    }

    OfflineSong song(test_assets(), nullptr, nullptr);
    std::string error;
    ASSERT_TRUE(song.open(entry.path(), error)) << error;
    const auto notes = song.notes();
    ASSERT_FALSE(notes.empty());
    double last = 0;
    for (const SongNote& n : notes) {
      EXPECT_TRUE(n.released) << "key " << n.key << " at " << n.start_ms;
      last = std::max(last, n.end_ms);
    }
    EXPECT_GE(song.length_ms(), last);
    EXPECT_LE(song.length_ms(), last + kMostTailMs);
    EXPECT_EQ(song.app().counttime, static_cast<int>(notes.size()));
    if (doc.has_section("Piano_2.0")) {
      int cells = 0;
      for (const SongCell& c : song_cells(doc, 100000)) cells += c.ms > 0;
      EXPECT_EQ(static_cast<int>(song.events().size()), cells);  // every stored event plays
    }
  }
  EXPECT_GE(songs, 5);
}

}  // namespace
}  // namespace mk::test
