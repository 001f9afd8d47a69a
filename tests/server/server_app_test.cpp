// The app against a real library server: the scenario runner with
// --server-url, the real network backend and frames in real time. The
// first update, likes, a sheet, and a song recorded in the app, uploaded,
// approved and listed by the next update.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "apps/scenario/scenario.h"
#include "platform/storage.h"
#include "tests/server/server_harness.h"
#include "tests/support/app_fixture.h"

namespace mk::test {
namespace {

namespace fs = std::filesystem;

// Screen points of the library (layout units).
constexpr const char* kUpdate = "866 598";   // update button
constexpr const char* kUploadButton = "726 598";
constexpr const char* kLikeRow0 = "128 229";  // like icon of the first row
constexpr const char* kSheetRow0 = "334 229"; // sheet button of the first row

class ServerApp : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_ = fs::temp_directory_path() / ("mk-server-app-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(storage_);
    fs::create_directories(storage_);
  }
  void TearDown() override { fs::remove_all(storage_); }

  // Runs a script against the server; the app keeps its storage between
  // runs, as between two launches.
  std::string run(const std::string& script, const std::string& access_value = "") {
    std::ostringstream out;
    ScenarioOptions opt;
    opt.assets_dir = test_assets().string();
    opt.storage_dir = storage_.string();
    opt.server_url = server.url();
    opt.access_value = access_value;
    EXPECT_EQ(run_scenario(script, opt, out), 0) << out.str();
    return out.str();
  }
  static std::string tap(const char* point, int hold = 1) {
    return std::string("touch 0 down ") + point + "\nframes " + std::to_string(hold) + "\ntouch 0 up\n";
  }
  // Enters page 1 of the library, presses update and waits for the
  // overlay to close; prints the drawn texts while it is shown.
  static std::string update_script() {
    // The like counts asked for on entry come first: their reply closes the
    // overlay, whichever request it follows.
    std::string s = "frames 20\nset pageonline 1\ngoto Lab\nframes 40\n" + tap(kUpdate);
    for (int i = 0; i < 30; ++i) s += "frames 1\ndrawn\n";
    return s + "frames 60\ndump pageonline\n";
  }
  std::string publish_upload(int id) {
    auto r = server.command({"review", "approve", std::to_string(id)});
    EXPECT_EQ(r.code, 0) << r.out;
    return r.out;
  }
  std::string upload(const std::string& song) {
    auto r = server.client().Post("/quvinet/songs/bintofile.php?", "string=" + encode_base64(song) + "&name=1.ini",
                                  "application/x-www-form-urlencoded");
    return r ? r->body : "failed";
  }
  static std::string file_text(const std::string& out, const std::string& name) {
    std::string key = "{\"file\":\"" + name + "\",\"exists\":true,\"text\":";
    size_t at = out.find(key);
    return at == std::string::npos ? "" : out.substr(at + key.size(), out.find('\n', at) - at - key.size());
  }

  ServerProcess server;
  fs::path storage_;
};

TEST_F(ServerApp, TheFirstUpdateDownloadsAndInstallsTheCollectionWithProgress) {
  ASSERT_EQ(upload(builtin_song(1)), "1");
  ASSERT_EQ(upload(builtin_song(2)), "1");
  publish_upload(1);
  publish_upload(2);
  std::string out = run(update_script() + "file PlaylistShareArb1.ini\nfile shareFile1/arb/2.ini\nfile lastmm.ini\n");
  EXPECT_TRUE(std::regex_search(out, std::regex("Check for update\\\\n[0-9]+%"))) << out;
  std::string list = file_text(out, "PlaylistShareArb1.ini");
  EXPECT_NE(list.find("maxmax0=2"), std::string::npos) << out;
  std::string song = file_text(out, "shareFile1/arb/2.ini");
  EXPECT_NE(song.find("[Keis]"), std::string::npos) << out;
  EXPECT_EQ(song.find("Musicer Mail"), std::string::npos) << "the uploader's e-mail is not published";
  // The stamp of the installed collection is the server's.
  auto stamp = server.client().Get("/quvinet/lastmm.php")->body;
  EXPECT_NE(file_text(out, "lastmm.ini").find(stamp), std::string::npos) << out;
  EXPECT_NE(server.log().find("GET //quvinet//update102.zip 200"), std::string::npos) << server.log();
}

TEST_F(ServerApp, AnEmptyLibraryRaisesNoBadgeAndSaysItIsEmptyAfterAnUpdate) {
  // The first start against a server with nothing published: no new songs.
  std::string out = run("frames 90\ndump lastmm lastmm1\n");
  EXPECT_NE(out.find("{\"lastmm\":2,\"lastmm1\":\"\"}"), std::string::npos) << out;
  // An update installs the empty collection; the list says so.
  out = run("set lang 1\n" + update_script() + "drawn\ndump lastmm\n");
  EXPECT_NE(out.find("the update button downloads"), std::string::npos) << "before the update";
  std::string after = out.substr(out.rfind("{\"pageonline\":1}"));
  EXPECT_NE(after.find("The online library has no songs yet"), std::string::npos) << after;
  EXPECT_EQ(after.find("the update button downloads"), std::string::npos) << after;
  EXPECT_NE(out.find("{\"lastmm\":2}"), std::string::npos) << out;
}

TEST_F(ServerApp, LikeAndUnlikeChangeTheCountTheAppShows) {
  ASSERT_EQ(upload(builtin_song(1)), "1");
  publish_upload(1);
  std::string out = run(update_script() + tap(kLikeRow0) + "frames 20\nfile quvilike1.ini\n");
  EXPECT_NE(file_text(out, "quvilike1.ini").find("n1=1"), std::string::npos) << out;
  auto counts = [&] {
    return server.client()
        .Post("/quvinet/db/displayquviN.php", "hash=12345&limit=1&onlinee=1", "application/x-www-form-urlencoded")
        ->body;
  };
  EXPECT_EQ(counts(), "1,__");
  // Back in the library later: the count comes from the server, and the
  // second tap takes the like back.
  out = run("frames 20\nset pageonline 1\ngoto Lab\nframes 30\ndrawn\n" + tap(kLikeRow0) + "frames 20\nfile quvilike1.ini\n");
  EXPECT_NE(out.find("{\"text\":\"1\",\"x\":231,\"y\":229"), std::string::npos) << out;
  EXPECT_NE(file_text(out, "quvilike1.ini").find("n1=0"), std::string::npos) << out;
  EXPECT_EQ(counts(), "0,__");
}

TEST_F(ServerApp, ASheetOnTheServerOpensInTheSheetView) {
  ASSERT_EQ(upload(builtin_song(1)), "1");
  publish_upload(1);
  fs::path jpg = storage_ / "sheet.jpg";
  { std::ofstream(jpg, std::ios::binary) << std::ifstream(MK_SHEET_JPG, std::ios::binary).rdbuf(); }
  ASSERT_EQ(server.command({"sheet", "add", "1", "1", jpg.string()}).code, 0);
  std::string out = run(update_script() + "frames 30\n" + tap(kSheetRow0) + "frames 60\nscreen\ndump linknotat2_\n");
  EXPECT_NE(out.find("\"screen\":\"notat2_r\""), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(storage_ / "notat1" / "1.jpg"));
}

TEST_F(ServerApp, ARecordedSongIsUploadedReviewedAndListedByTheNextUpdate) {
  // Record two notes on the main screen and save the song as "tune".
  std::string record =
      "frames 200\ngoto main_r\nframes 2\n"
      "touch 0 down 750 360\nframes 1\ntouch 0 up\nframes 1\n"
      "touch 0 down 44 650\nframes 20\ntouch 0 up\nframes 10\n"
      "touch 0 down 214 650\nframes 20\ntouch 0 up\nframes 10\n"
      "touch 0 down 750 360\nframes 1\ntouch 0 up\nframes 1\n"
      "touch 0 down 441 30\nframes 1\ntouch 0 up\nframes 2\n"
      "answer text tune\nframes 2\ndump counttime snd mkam\n";
  // Upload it from the library: the question, the song, performer, e-mail
  // and country.
  std::string send = "set pageonline 1\ngoto Lab\nframes 10\n" + tap(kUploadButton) +
                     "frames 2\nanswer yes\nframes 5\nscreen\n" + tap("194 116") +
                     "frames 3\nanswer text Ali\nframes 3\nanswer text ali@example.com\nframes 3\n" + tap("580 364") +
                     "frames 40\ndialogs\nscreen\n";
  std::string out = run(record + send);
  ASSERT_NE(out.find("\xd8\xaa\xd9\x85 \xd8\xb1\xd9\x81\xd8\xb9"), std::string::npos) << out;  // "تم رفع": uploaded
  auto list = server.command({"review", "list"});
  ASSERT_NE(list.out.find("1\tpending\ttune\tAli\tPiano"), std::string::npos) << list.out;
  EXPECT_NE(server.command({"review", "show", "1"}).out.find("e-mail: ali@example.com"), std::string::npos);

  publish_upload(1);
  out = run(update_script() + "file PlaylistShareArb1.ini\nfile shareFile1/arb/1.ini\n");
  std::string song = file_text(out, "shareFile1/arb/1.ini");
  EXPECT_NE(file_text(out, "PlaylistShareArb1.ini").find("maxmax0=1"), std::string::npos) << out;
  EXPECT_NE(song.find("0-0="), std::string::npos) << song;
  EXPECT_NE(song.find("2-0="), std::string::npos) << song;
  EXPECT_NE(song.find("Music InstroName=Piano"), std::string::npos) << song;
  EXPECT_NE(song.find("Musicer Name=Ali"), std::string::npos) << song;
  EXPECT_NE(song.find("Music country=3"), std::string::npos) << song;
}

TEST_F(ServerApp, TheVoiceRecorderShowsTheSungTextOfTheOpenedSong) {
  ASSERT_EQ(upload(builtin_song(1)), "1");
  publish_upload(1);
  fs::path txt = storage_ / "text.txt";
  std::ofstream(txt) << "abcba\nxyzyx\n";  // read the same both ways, whatever the drawing order
  ASSERT_EQ(server.command({"text", "add", "1", txt.string()}).code, 0);
  // Open song 1 from the list (its title), then the voice recorder.
  std::string out = run(update_script() + "frames 20\n" + tap("900 229") + "frames 10\ndump num0\ngoto record_r\nframes 40\ndrawn\n");
  EXPECT_NE(out.find("{\"num0\":1}"), std::string::npos) << out;
  EXPECT_NE(out.find("\"text\":\"abcba\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"text\":\"xyzyx\""), std::string::npos) << out;
  EXPECT_NE(server.log().find("GET /quvinet/txtrecordaudio0/1.txt 200"), std::string::npos);
}

TEST_F(ServerApp, AWrongAccessValueGetsNoCountsAndChangesNone) {
  ASSERT_EQ(upload(builtin_song(1)), "1");
  publish_upload(1);
  run(update_script());
  std::string out = run("frames 20\nset pageonline 1\ngoto Lab\nframes 30\n" + tap(kLikeRow0) + "frames 20\n", "999");
  EXPECT_NE(server.log().find("POST /quvinet/db/addscorequvi1.php 403"), std::string::npos) << server.log();
  EXPECT_NE(server.log().find("POST /quvinet/db/displayquviN.php 403"), std::string::npos);
  auto r = server.client().Post("/quvinet/db/displayquviN.php", "hash=12345&limit=1&onlinee=1",
                                "application/x-www-form-urlencoded");
  EXPECT_EQ(r->body, "0,__");
}

}  // namespace
}  // namespace mk::test
