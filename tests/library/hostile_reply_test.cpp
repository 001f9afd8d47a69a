// Hostile server replies and failing writes in the library and the song
// list: the app goes on, says what happened, and the stored songs and
// collections stay whole.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "library/catalogue.h"
#include "storage/playlist.h"
#include "storage/song_file.h"
#include "tests/library/lab_fixture.h"

namespace mk::test {
namespace {

namespace lay = layout::library;

std::string counts_body(int n) {
  std::string body;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) body += ',';
    body += std::to_string(i % 1000);
  }
  return body + "__2,3";
}

// The bytes of a zip whose entries are deflated, as a zip bomb's are.
std::string deflated_zip(const ZipEntries& entries) {
  TempDir tmp;
  const auto path = tmp.path() / "z.zip";
  int err = 0;
  zip_t* za = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return {};
  for (const auto& [name, bytes] : entries) {
    zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    if (!src || zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(src);
      zip_discard(za);
      return {};
    }
  }
  if (zip_close(za) != 0) return {};
  return read_file(path).value_or("");
}

bool logged(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// 100,000 counts (some 400 KB) are stored and shown within a few frames.
TEST_F(LabTest, LikeCountReplyOfAHundredThousandSongs) {
  enter_lab(0);
  frames(2);  // the request is out
  const int waiting = sent(kLikeCounts);
  host().net.queue_reply({"POST", kLikeCounts, true, 200, counts_body(100000)});
  frames(3);
  EXPECT_EQ(ini_value(like_count_file(0), "qq", "n100000"), 0);
  EXPECT_EQ(ini_value(like_count_file(0), "qq", "n99999"), 999);
  EXPECT_EQ(ini_value(like_count_file(0), "qq", "not3"), 1);
  EXPECT_EQ(sent(kLikeCounts), waiting);  // taken: no retry
  EXPECT_EQ(app().screen(), screens::lab);
}

// A reply past its cap (3 million counts) fails like a broken one: the
// counts last written stay, and the request is sent again.
TEST_F(LabTest, LikeCountReplyPastItsCapKeepsTheOldCounts) {
  enter_lab(0);
  host().net.queue_reply({"POST", kLikeCounts, true, 200, "4,5__1"});
  frames(3);
  ASSERT_EQ(ini_value(like_count_file(0), "qq", "n2"), 5);
  Rect u = lay::kBottom[2].r;  // page 0's update button asks for the counts again
  tap(static_cast<float>(u.cx()), static_cast<float>(u.cy()));
  frames(2);
  const int before = sent(kLikeCounts);
  host().net.queue_reply({"POST", kLikeCounts, true, 200, counts_body(3000000)});
  frames(3);
  EXPECT_EQ(ini_value(like_count_file(0), "qq", "n2"), 5);
  EXPECT_GT(sent(kLikeCounts), before);
  // The same body handed to the store directly is refused with a log line.
  EXPECT_FALSE(store_like_counts(app(), counts_body(3000000)));
  EXPECT_TRUE(logged(host().log_lines, "Like counts refused"));
}

TEST(SplitLoad, LongBodiesSplitWhole) {
  std::string body;
  for (int i = 0; i < 160000; ++i) body += "7,";
  ASSERT_GE(body.size(), 320000u);
  auto parts = split_load(",", body, true);
  EXPECT_EQ(parts.size(), 160000u);
  EXPECT_EQ(parts.back(), "7");
  EXPECT_EQ(split_load(",", body, false).size(), 160001u);  // the empty tail
}

// A zip bomb as the online collection: refused with its reason, and the
// collection installed before stays as it was.
TEST_F(LabTest, ZipBombLeavesTheInstalledCollection) {
  ASSERT_TRUE(storage().write_text("shareFile1/arb/1.ini", song_text("Kept", "P", 1, "Rast")));
  enter_lab(1);
  Rect u = lay::kBottom[2].r;
  tap(static_cast<float>(u.cx()), static_cast<float>(u.cy()));
  const std::string bomb = deflated_zip({{"shareFile1/arb/1.ini", song_text("New", "P", 1, "Rast")},
                                      {"shareFile1/arb/2.ini", std::string(12 << 20, '\0')}});
  ASSERT_LT(bomb.size(), 100000u);
  host().net.queue_reply({"DOWNLOAD", "//quvinet//update102.zip", true, 200, bomb});
  frames(60);
  EXPECT_TRUE(logged(host().log_lines, "Extraction Failed!"));
  EXPECT_TRUE(logged(host().log_lines, "packed more than"));
  EXPECT_EQ(storage().read_text("shareFile1/arb/1.ini"), song_text("Kept", "P", 1, "Rast"));
  EXPECT_FALSE(storage().exists("shareFile1/arb/2.ini"));
  for (const auto& e : std::filesystem::directory_iterator(storage().root()))
    EXPECT_EQ(e.path().filename().string().rfind(".unzip-", 0), std::string::npos) << e.path();
}

// The song list's writes are checked: a failed one says so, and a song
// whose removal from the list failed keeps its file.
TEST_F(LabTest, FailedSongListWritesAreReported) {
  start_to_main();
  std::filesystem::remove(storage().root() / kPlaylistFile);
  std::filesystem::create_directories(storage().root() / kPlaylistFile);  // no file can replace a folder
  app().Name = "new song";
  EXPECT_FALSE(save_playlist(app()));
  EXPECT_FALSE(remove_from_playlist(app(), "new song"));
  EXPECT_TRUE(logged(host().log_lines, "Song list not written"));
  EXPECT_FALSE(playlist_write_failed_text(app()).empty());
}

}  // namespace
}  // namespace mk::test
