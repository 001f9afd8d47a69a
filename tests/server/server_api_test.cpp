// The library server's requests as the app sends them, on a real server
// process: the stamp, the packed collection at both path forms, like counts,
// likes, sheets, texts, uploads and the refusals. The same suite runs on
// SQLite and, through with_postgres.sh, on PostgreSQL.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/storage.h"
#include "server/collection_zip.h"
#include "server/database.h"
#include "server/library_store.h"
#include "tests/server/server_harness.h"

namespace mk::test {
namespace {

namespace fs = std::filesystem;

// Starts library server processes and checks them from outside, over HTTP as the app speaks to
// them and through the command line that reviews, adds sheets and imports. A new fixture object,
// and so a new server, is made for each test, and the exact numbers and counts expected below rely
// on it starting with nothing published and no likes. Songs go in by upload, wait in the review
// queue and get their number on approval; likes, counts, the stamp and the collection then refer
// to that number. The later fixtures start the server with other options, for sign-in and for rate
// limits.
class ServerApi : public ::testing::Test {
 protected:
  // A rate of 0 has to mean no limit: tests on this fixture send many requests from one address,
  // 50 likes in a row in one of them, and expect none to be answered with 429.
  ServerProcess server{{"--likes-per-minute", "0", "--uploads-per-hour", "0"}};

  httplib::Result post(const std::string& path, const std::string& body) {
    return server.client().Post(path.c_str(), body, "application/x-www-form-urlencoded");
  }
  // Joins status and body into one string, so that a single comparison checks both. The body is
  // the like counts, then "__", then the numbers of songs that have a sheet: "200 0,0,0__2,5" is
  // three songs without likes and sheets for 2 and 5. "failed" stands for no response at all.
  std::string counts(int page, int limit, const std::string& hash = "12345") {
    auto r = post("/quvinet/db/displayquviN.php",
                  "hash=" + hash + "&limit=" + std::to_string(limit) + "&onlinee=" + std::to_string(page));
    return r ? std::to_string(r->status) + " " + r->body : "failed";
  }
  // Gives -1 when no response came, which equals no HTTP status, so a broken connection fails the
  // comparison instead of crashing on a null result.
  int like(const std::string& path, int song, const std::string& hash = "12345") {
    auto r = post(path, "name=" + std::to_string(song) + "&hash=" + hash);
    return r ? r->status : -1;
  }
  // The base64 goes into the form as it is, without percent-encoding, so a "+" in it reaches the
  // server as a bare "+". The test of plus signs depends on this; escaping it here would leave
  // that test nothing to check.
  httplib::Result upload(const std::string& song_file, const std::string& name = "1234567.ini") {
    return post("/quvinet/songs/bintofile.php?", "string=" + encode_base64(song_file) + "&name=" + name);
  }
  // Uploads a song and publishes it; its number.
  int publish(const std::string& song_file) {
    auto r = upload(song_file);
    EXPECT_TRUE(r && r->body == "1") << (r ? r->body : "failed");
    auto list = server.command({"review", "list"});
    // The id is the text before the first tab, that is, the first column of the first entry. Call
    // this only while no other upload waits, or the song approved may not be the one just sent.
    std::string id = list.out.substr(0, list.out.find('\t'));
    auto done = server.command({"review", "approve", id});
    EXPECT_EQ(done.code, 0) << done.out;
    // The song's number is the last word of the command's output. std::stoi stops at the line end
    // after it and throws if the last word is no number, so a change of that wording shows up
    // here.
    return std::stoi(done.out.substr(done.out.rfind(' ') + 1));
  }
  std::vector<std::string> zip_names(const std::string& bytes) {
    zip_error_t err;
    // The 0 leaves the buffer with the caller: libzip reads from `bytes` without owning it, so the
    // string has to outlive `z`.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
    std::vector<std::string> names;
    // Bytes that are no archive give an empty list, the same as an archive without entries. A
    // caller that loops over the names has to check for an empty list first.
    if (!z) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.push_back(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    zip_discard(z);
    return names;
  }
};

TEST_F(ServerApi, TheStampIsDigitsAndChangesWithEachPublication) {
  auto before = server.client().Get("/quvinet/lastmm.php");
  ASSERT_TRUE(before);
  EXPECT_EQ(before->status, 200);
  // Nothing published: the stamp of an app that installed nothing, so that
  // it shows no new songs.
  EXPECT_EQ(before->body, "");
  publish(builtin_song(1));
  auto after = server.client().Get("/quvinet/lastmm.php");
  EXPECT_NE(after->body, before->body);
  // npos means no character other than a digit was found. An empty stamp would pass this too; the
  // line before rules it out, since the stamp was empty before publication.
  EXPECT_EQ(after->body.find_first_not_of("0123456789"), std::string::npos) << after->body;
}

TEST_F(ServerApi, TheCollectionIsServedAtBothPathsWithItsLength) {
  publish(builtin_song(1));
  publish(builtin_song(2));
  for (const char* path : {"//quvinet//update102.zip", "/quvinet//update102.zip", "/quvinet/update102.zip"}) {
    auto r = server.client().Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 200) << path;
    // A missing header reads as an empty string and fails here as well, so the reply has to state
    // its length and deliver exactly that many bytes.
    EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(r->body.size())) << path;
    auto names = zip_names(r->body);
    EXPECT_NE(std::find(names.begin(), names.end(), "shareFile1/arb/1.ini"), names.end()) << path;
    EXPECT_NE(std::find(names.begin(), names.end(), "shareFile1/arb/2.ini"), names.end()) << path;
  }
}

TEST_F(ServerApi, AnEmptyCollectionStillUnpacksIntoTheSongFolder) {
  auto r = server.client().Get("//quvinet//update102.zip");
  ASSERT_TRUE(r);
  auto names = zip_names(r->body);
  // Without this check the loop below would pass on an archive that could not be opened, because
  // zip_names then returns no names.
  ASSERT_FALSE(names.empty());
  for (const auto& n : names) EXPECT_EQ(n.rfind("shareFile1/", 0), 0u) << n;
}

TEST_F(ServerApi, LikesAndUnlikesCountOnBothPagesNeverBelowZero) {
  publish(builtin_song(1));
  publish(builtin_song(2));
  EXPECT_EQ(like("/quvinet/db/addscorequvi0.php", 3), 200);
  EXPECT_EQ(like("/quvinet/db/addscorequvi0.php", 3), 200);
  // The path ending picks page and direction: 0 likes and 00 unlikes on page 0, 1 likes and 11
  // unlikes on page 1. Song 2 of page 1 goes 1, 0 and stays 0 on its second unlike, while song 1
  // ends at 1, hence "1,0" below.
  EXPECT_EQ(like("/quvinet/db/addscorequvi00.php", 1), 200);  // unlike at 0 stays 0
  EXPECT_EQ(like("/quvinet/db/addscorequvi1.php", 2), 200);
  EXPECT_EQ(like("/quvinet/db/addscorequvi11.php", 2), 200);
  EXPECT_EQ(like("/quvinet/db/addscorequvi11.php", 2), 200);
  EXPECT_EQ(like("/quvinet/db/addscorequvi1.php", 1), 200);
  EXPECT_EQ(counts(0, 4), "200 0,0,2,0__");
  EXPECT_EQ(counts(1, 2), "200 1,0__");
  // Page 1 has only its published songs.
  EXPECT_EQ(like("/quvinet/db/addscorequvi1.php", 3), 404);
  // A number outside the accepted range gives 400, unlike the 404 above for a proper number that
  // has no song on page 1. Page 0 takes likes for numbers never published here, such as 3.
  EXPECT_EQ(like("/quvinet/db/addscorequvi0.php", 0), 400);
  EXPECT_EQ(like("/quvinet/db/addscorequvi0.php", 100001), 400);
}

TEST_F(ServerApi, ASingleCountOrSheetIsFollowedByACommaSoTheAppKeepsIt) {
  publish(builtin_song(1));
  auto jpg = server.data() / "s.jpg";
  // The JPEG start bytes are enough for the command to take the file. The space after \xE0 ends
  // the escape; a hex digit there would be read as part of it. The temporary stream closes at the
  // end of the statement, so the file is complete before the command reads it.
  std::ofstream(jpg, std::ios::binary) << "\xFF\xD8\xFF\xE0 picture";
  ASSERT_EQ(server.command({"sheet", "add", "1", "1", jpg.string()}).code, 0);
  ASSERT_EQ(like("/quvinet/db/addscorequvi1.php", 1), 200);
  // One count and one sheet each get a comma after them: "1," and "1,". With several items the
  // commas only separate, as in "0,0,0__2,5" below, and a limit of 0 leaves the counts empty but
  // still lists the sheets.
  EXPECT_EQ(counts(1, 1), "200 1,__1,");
  ASSERT_EQ(server.command({"sheet", "add", "0", "2", jpg.string()}).code, 0);
  ASSERT_EQ(server.command({"sheet", "add", "0", "5", jpg.string()}).code, 0);
  EXPECT_EQ(counts(0, 3), "200 0,0,0__2,5");
  EXPECT_EQ(counts(0, 0), "200 __2,5");
}

TEST_F(ServerApi, AWrongAccessValueIsRefusedAndChangesNothing) {
  EXPECT_EQ(counts(0, 2, "99999"), "403 wrong access value");
  EXPECT_EQ(counts(0, 2, ""), "403 wrong access value");
  EXPECT_EQ(like("/quvinet/db/addscorequvi0.php", 1, "1234"), 403);
  // One value is a shortened form of the right one and the other a lengthened form, so a
  // comparison of just the beginning would let one of them through.
  EXPECT_EQ(like("/quvinet/db/addscorequvi0.php", 1, "123456"), 403);
  auto r = post("/quvinet/db/addscorequvi0.php", "name=1");
  EXPECT_EQ(r->status, 403);
  // The stamp can be asked for without an access value, as other tests do, but a wrong one that is
  // sent is still refused.
  EXPECT_EQ(server.client().Get("/quvinet/lastmm.php?hash=1")->status, 403);
  EXPECT_EQ(server.client().Get("/quvinet/lastmm.php?hash=12345")->status, 200);
  EXPECT_EQ(counts(0, 2), "200 0,0__");
  EXPECT_EQ(server.log().find("12345"), std::string::npos) << "the access value is never logged";
}

TEST_F(ServerApi, SheetsAndSungTextsAreServedByNumber) {
  auto jpg = server.data() / "s.jpg";
  std::ofstream(jpg, std::ios::binary) << "\xFF\xD8\xFF\xE0 sheet seven";
  auto txt = server.data() / "t.txt";
  std::ofstream(txt) << "first line\nsecond line\n";
  ASSERT_EQ(server.command({"sheet", "add", "0", "7", jpg.string()}).code, 0);
  ASSERT_EQ(server.command({"text", "add", "7", txt.string()}).code, 0);
  auto sheet = server.client().Get("/quvinet/notatfixed/7.jpg");
  EXPECT_EQ(sheet->status, 200);
  EXPECT_EQ(sheet->body, "\xFF\xD8\xFF\xE0 sheet seven");
  // The sheet was added for page 0 alone, so the same number under the other sheet folder finds
  // nothing.
  EXPECT_EQ(server.client().Get("/quvinet/notatserver/7.jpg")->status, 404);
  EXPECT_EQ(server.client().Get("/quvinet/txtrecordaudio0/7.txt")->body, "first line\nsecond line\n");
  // No text: an empty one, so the app stops asking.
  auto none = server.client().Get("/quvinet/txtrecordaudio0/8.txt");
  EXPECT_EQ(none->status, 200);
  EXPECT_EQ(none->body, "\n");
  // None of these names a sheet or text by a positive number: a step out of the folder, a word,
  // zero, a negative number, and files that have no address of their own. Each gets a plain 404.
  for (const char* path : {"/quvinet/notatfixed/../server.db", "/quvinet/notatfixed/x.jpg", "/quvinet/notatfixed/0.jpg",
                           "/quvinet/txtrecordaudio0/-1.txt", "/server.db", "/quvinet/uploads/1.ini"})
    EXPECT_EQ(server.client().Get(path)->status, 404) << path;
  // Files that are not sheets or texts are refused by the commands.
  std::ofstream(txt, std::ios::binary) << "not a picture";
  EXPECT_NE(server.command({"sheet", "add", "0", "8", txt.string()}).code, 0);
  // The picture itself was accepted above, so it is the page number 2 that makes this fail.
  EXPECT_NE(server.command({"sheet", "add", "2", "8", jpg.string()}).code, 0);
}

TEST_F(ServerApi, AnUploadIsStoredForReviewAndItsPlusSignsStay) {
  // A title whose base64 holds "+" and "/": a "+" read as a space would
  // break the decoding or change the song.
  std::string song = song_document("\xef\xbb\xbb>>>~~~???", "Aud+Qanun", "Rast");
  ASSERT_NE(encode_base64(song).find('+'), std::string::npos);
  auto r = upload(song);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "1");
  auto list = server.command({"review", "list"});
  EXPECT_NE(list.out.find("\xef\xbb\xbb>>>~~~???\t\tAud+Qanun\tRast"), std::string::npos) << list.out;
  auto show = server.command({"review", "show", "1"});
  EXPECT_NE(show.out.find(song), std::string::npos) << show.out;
}

TEST_F(ServerApi, BadUploadsAreRefusedAndNothingIsQueued) {
  // Grows a proper song past 1 MiB (1048576 bytes) with keys that differ, since each contains the
  // size so far. In base64 it is about 1.4 million characters, well below the 2 MiB body that gets
  // 413, so the 400 comes from the check of the song file and not from the body cap.
  std::string big = song_document("big", "Aud", "Rast") + "[Pad]\n";
  while (big.size() < (1u << 20) + 10) big += "k" + std::to_string(big.size()) + "=1\n";
  struct Case {
    const char* what;
    std::string body;
    int status;
  };
  const std::vector<Case> cases = {
      {"not base64", "string=%%%%&name=1.ini", 400},
      {"no song file", "name=1.ini", 400},
      {"not a song file", "string=" + encode_base64("hello, world\n") + "&name=1.ini", 400},
      {"an INI without the song section", "string=" + encode_base64("[Prefs]\nMusic Row=3\n") + "&name=1.ini", 400},
      {"a song without notes", "string=" + encode_base64("[Piano_2.0]\nVersion=v2.0\n[Prefs]\nMusic Row=3\n") + "&name=1.ini", 400},
      {"not UTF-8", "string=" + encode_base64(song_document("\xff\xfe", "Aud", "Rast")) + "&name=1.ini", 400},
      {"a field too long", "string=" + encode_base64(song_document(std::string(500, 'a'), "Aud", "Rast")) + "&name=1.ini", 400},
      {"a song file too large", "string=" + encode_base64(big) + "&name=1.ini", 400},
      {"a body past the cap", "string=" + std::string(2u << 20, 'A') + "&name=1.ini", 413},
  };
  for (const auto& c : cases) {
    auto r = post("/quvinet/songs/bintofile.php?", c.body);
    // Only the oversized body may end without a response, as the server can close the connection
    // while the client still sends. For the other cases a missing response is a failure.
    if (!r && c.status == 413) continue;  // cut off while sending: refused too
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body << " " << c.body.size();
    EXPECT_NE(r->body, "1") << c.what;
  }
  EXPECT_EQ(server.command({"review", "list"}).out, "nothing waits for review\n");
  // The server goes on answering.
  EXPECT_EQ(upload(builtin_song(5))->body, "1");
}

TEST_F(ServerApi, SmallRequestsHaveASmallBodyCap) {
  // The song and the access value are right, so the padding alone causes the refusal. The count
  // read afterwards shows that the like was not taken.
  auto r = post("/quvinet/db/addscorequvi0.php", "name=1&hash=12345&pad=" + std::string(8000, 'x'));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 413);
  EXPECT_EQ(counts(0, 1), "200 0,__");
}

TEST_F(ServerApi, TheDatabaseSurvivesARestartAndMigratesOnce) {
  publish(builtin_song(1));
  ASSERT_EQ(like("/quvinet/db/addscorequvi1.php", 1), 200);
  server.stop();
  server.start();
  EXPECT_EQ(counts(1, 1), "200 1,__");
  // Number 2 shows that numbering goes on from the stored songs after the restart; starting over
  // would give 1 again.
  EXPECT_EQ(publish(builtin_song(2)), 2);
}

TEST_F(ServerApi, AnExistingCollectionIsImportedWithItsOlderFormatSongs) {
  publish(builtin_song(1));
  fs::path zip_path = server.data() / "old.zip";
  int err = 0;
  zip_t* z = zip_open(zip_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  // The strings have to stay alive and unmoved until zip_close: the sources made from them with a
  // 0 only point at their bytes, and libzip reads those when it writes the archive. That is why
  // the vector is filled before the first source is made.
  std::vector<std::string> songs;
  for (int n = 1; n <= 5; ++n) songs.push_back(builtin_song(n));  // 3 and 4 are of the older layout
  for (int n = 1; n <= 5; ++n) {
    const std::string& s = songs[static_cast<size_t>(n - 1)];
    zip_file_add(z, ("shareFile0/arb/" + std::to_string(n) + ".ini").c_str(), zip_source_buffer(z, s.data(), s.size(), 0),
                 0);
  }
  // An entry whose name leads out of the folder. The import still succeeds and reports 5 songs, so
  // this entry is passed over and not counted.
  zip_file_add(z, "shareFile0/arb/../../evil.ini", zip_source_buffer(z, "x", 1, 0), 0);
  ASSERT_EQ(zip_close(z), 0);
  auto r = server.command({"import-collection", zip_path.string()});
  EXPECT_EQ(r.code, 0) << r.out;
  // One song was published before, so the five imported ones take the numbers 2 to 6. They come in
  // under shareFile0 and are served under shareFile1.
  EXPECT_NE(r.out.find("5 songs imported; 6 published"), std::string::npos) << r.out;
  auto names = zip_names(server.client().Get("/quvinet/update102.zip")->body);
  EXPECT_NE(std::find(names.begin(), names.end(), "shareFile1/arb/6.ini"), names.end());
  EXPECT_EQ(server.client().Get("/quvinet/lastmm.php")->status, 200);
  // A collection with a bad song publishes nothing.
  std::ofstream(zip_path, std::ios::binary) << "not a zip";
  EXPECT_NE(server.command({"import-collection", zip_path.string()}).code, 0);
  EXPECT_EQ(counts(1, 7), "200 0,0,0,0,0,0,0__");
}

TEST_F(ServerApi, TwoServerProcessesShareTheDatabaseAndTheDataFolder) {
  // Built from the first process, this one works on the same database and data folder, so what one
  // writes the other has to see.
  ServerProcess second(server, "second");
  std::vector<std::thread> likers;
  for (int port : {server.port(), second.port()})
    likers.emplace_back([port] {
      // A client for each thread, and the port captured by value because the loop variable is gone
      // while the thread still runs.
      httplib::Client c("127.0.0.1", port);
      for (int i = 0; i < 50; ++i)
        c.Post("/quvinet/db/addscorequvi0.php", "name=1&hash=12345", "application/x-www-form-urlencoded");
    });
  for (auto& t : likers) t.join();
  // Two threads of 50 likes each make exactly 100. If the processes read the count and wrote it
  // back separately, some likes would be lost and the sum would be lower.
  EXPECT_EQ(counts(0, 1), "200 100,__");
  // A song published through one is in the other's collection at once.
  ASSERT_EQ(second.client()
                .Post("/quvinet/songs/bintofile.php?", "string=" + encode_base64(builtin_song(1)) + "&name=1.ini",
                      "application/x-www-form-urlencoded")
                ->body,
            "1");
  ASSERT_EQ(second.command({"review", "approve", "1"}).code, 0);
  auto names = zip_names(server.client().Get("/quvinet/update102.zip")->body);
  EXPECT_NE(std::find(names.begin(), names.end(), "shareFile1/arb/1.ini"), names.end());
  EXPECT_EQ(server.client().Get("/quvinet/lastmm.php")->body, second.client().Get("/quvinet/lastmm.php")->body);
}

TEST_F(ServerApi, ReviewOutputShowsControlCharactersInsteadOfSendingThem) {
  // An upload whose comment, section and key would retitle the reviewer's
  // terminal, clear it and ring its bell.
  std::string song = song_document("tune", "Aud", "Rast") + "; \x1b]0;owned\x07\n[\x1b[2Jsection]\nk\x07ey=1\n";
  ASSERT_EQ(upload(song)->body, "1");
  for (const auto& args : {std::vector<std::string>{"review", "show", "1"}, std::vector<std::string>{"review", "list"}}) {
    auto r = server.command(args);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << args[1];
    EXPECT_EQ(r.out.find('\x07'), std::string::npos) << args[1];
  }
  auto show = server.command({"review", "show", "1"});
  // A control byte is shown as "^" and the character 64 places higher: escape, 0x1b, becomes "^["
  // and bell, 0x07, becomes "^G". The section's own "[" stays, so "[", escape, "[2J" reads
  // "[^[[2J".
  EXPECT_NE(show.out.find("; ^[]0;owned^G"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("[^[[2Jsection]"), std::string::npos) << show.out;
}

TEST_F(ServerApi, AbsurdNoteTimesAreRefusedAtUpload) {
  // (A time that is not a number is an empty cell, as the app reads it.)
  for (const char* cell : {"1e308", "9e15", "86400001"}) {
    std::string song = song_document("tune", "Aud", "Rast");
    // Swaps the eight characters "4-3=1000" for the same cell with another time. If song_document
    // no longer held that text, find would give npos and replace would throw, so the test cannot
    // go on with an unchanged, valid song.
    song.replace(song.find("4-3=1000"), 8, std::string("4-3=") + cell);
    auto r = upload(song);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << cell;
  }
  EXPECT_EQ(server.command({"review", "list"}).out, "nothing waits for review\n");
}

TEST_F(ServerApi, AtStartTemporaryFilesGoAndAWrongCollectionIsBuiltAgain) {
  publish(builtin_song(1));
  std::string stamp = server.client().Get("/quvinet/lastmm.php")->body;
  server.stop();
  // An interrupted write of an earlier version, and a database whose
  // collection lost its song's file (kept in the data folder by an earlier
  // version).
  fs::create_directories(server.data() / "songs");
  std::ofstream(server.data() / "update102.zip.tmp4242-0") << "half a zip";
  std::ofstream(server.data() / "songs" / "1.ini.tmp4242-1") << "half a song";
  // Song 1 was published with another text. Putting this one in the folder lets the check below
  // tell which source the server built the collection from.
  std::string older = builtin_song(2);
  std::ofstream(server.data() / "songs" / "1.ini", std::ios::binary) << older;
  {
    // Opened while the server is stopped and closed again by the inner block, before the server
    // starts. Both deletes go in one transaction, so the database never holds just one of the two
    // changes.
    auto db = server::open_database(server.database_url(), 1);
    db->transaction([](server::Sql& sql) {
      sql.query("DELETE FROM files WHERE name = 'song/1'");
      sql.query("DELETE FROM collection");
    });
  }
  server.start();
  EXPECT_FALSE(fs::exists(server.data() / "update102.zip.tmp4242-0"));
  EXPECT_FALSE(fs::exists(server.data() / "songs" / "1.ini.tmp4242-1"));
  auto zip = server.client().Get("/quvinet/update102.zip");
  ASSERT_TRUE(zip);
  EXPECT_EQ(zip_names(zip->body), (std::vector<std::string>{"shareFile1/", "shareFile1/arb/", "shareFile1/arb/1.ini"}));
  // Compares contents, not just names: song 1 now has the text from the data folder, taken because
  // its row in `files` was deleted.
  EXPECT_TRUE(server::collection_matches(zip->body, {older}));
  // A client that installed under the old stamp updates again.
  EXPECT_NE(server.client().Get("/quvinet/lastmm.php")->body, stamp);
  EXPECT_NE(server.log().find("built again"), std::string::npos) << server.log();
}

class ServerAdmin : public ::testing::Test {
 protected:
  const std::string token = "the-review-token-0042";
  ServerProcess server{{"--admin-token", token, "--trusted-proxies", "127.0.0.1"}};

  httplib::Result login(const std::string& from, const std::string& tried) {
    return server.client().Post("/admin/login", {{"X-Forwarded-For", from}}, "token=" + tried,
                                "application/x-www-form-urlencoded");
  }
  // Keeps the "name=value" part up to the first semicolon, ready to be sent back as a Cookie
  // header. No response or no cookie gives an empty string.
  static std::string cookie_of(const httplib::Result& r) {
    std::string h = r ? r->get_header_value("Set-Cookie") : "";
    return h.substr(0, h.find(';'));
  }
  // Goes by the text of the page rather than the status, because the words appear only for a
  // reviewer who is signed in.
  bool signed_in(const std::string& cookie) {
    auto r = server.client().Get("/admin", {{"Cookie", cookie}});
    return r && r->body.find("waiting for review") != std::string::npos;
  }
};

TEST_F(ServerAdmin, WrongSignInsHoldUpOnlyTheirAddressAndARightOneStartsItAfresh) {
  for (int i = 0; i < 10; ++i) EXPECT_EQ(login("10.0.0.1", "wrong-token-000")->status, 403) << i;
  // The eleventh try is held up although its token is right: the address is checked for its
  // failures before the token can help.
  EXPECT_EQ(login("10.0.0.1", token)->status, 429);  // that address waits
  auto other = login("10.0.0.2", token);
  EXPECT_EQ(other->status, 303);
  EXPECT_TRUE(signed_in(cookie_of(other)));
  // A right sign-in gives its address the whole allowance again.
  for (int i = 0; i < 5; ++i) login("10.0.0.3", "wrong-token-000");
  EXPECT_EQ(login("10.0.0.3", token)->status, 303);
  // Had the five earlier failures still counted, only five more would fit and the sixth of these
  // would get 429. Ten answers of 403 show that the count began again at zero.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(login("10.0.0.3", "wrong-token-000")->status, 403) << i;
}

TEST_F(ServerAdmin, SessionsAreRandomAndSignOutEndsThem) {
  std::string first = cookie_of(login("10.0.0.1", token)), second = cookie_of(login("10.0.0.1", token));
  ASSERT_NE(first, "");
  EXPECT_NE(first, second);
  ASSERT_TRUE(signed_in(first));
  auto page = server.client().Get("/admin", {{"Cookie", first}});
  std::string mark = "name=\"csrf\" value=\"";
  size_t at = page->body.find(mark);
  ASSERT_NE(at, std::string::npos);
  // The form's token is taken as the 64 characters after the mark; signing out sends it along with
  // the session cookie.
  std::string csrf = page->body.substr(at + mark.size(), 64);
  auto out = server.client().Post("/admin/logout", {{"Cookie", first}}, "csrf=" + csrf, "application/x-www-form-urlencoded");
  EXPECT_EQ(out->status, 303);
  EXPECT_FALSE(signed_in(first));
  EXPECT_TRUE(signed_in(second));  // another sign-in goes on
  EXPECT_FALSE(signed_in("mk_admin=" + std::string(64, '0')));
}

class ServerLimits : public ::testing::Test {
 protected:
  // Likes refill at one a second and uploads at one a minute. A short test can therefore see a
  // like or two beyond the burst of 5, but no upload beyond the burst of 2.
  ServerProcess server{{"--likes-per-minute", "60", "--like-burst", "5", "--uploads-per-hour", "60",
                        "--upload-burst", "2"}};
};

TEST_F(ServerLimits, AFloodOfLikesIsCutOffAndOnlyTheAcceptedOnesCount) {
  int ok = 0, refused = 0;
  std::vector<std::thread> threads;
  std::mutex m;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      auto c = server.client();
      for (int i = 0; i < 10; ++i) {
        auto r = c.Post("/quvinet/db/addscorequvi0.php", "name=1&hash=12345", "application/x-www-form-urlencoded");
        // Taken after the reply has come, so the requests of the four threads still overlap; it
        // guards just the two counters they share.
        std::lock_guard lock(m);
        if (r && r->status == 200) ++ok;
        else if (r && r->status == 429) ++refused;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_GE(ok, 5);
  EXPECT_LE(ok, 7);  // the burst, and what refilled meanwhile
  // A failed request or another status adds to neither counter, so the sum falls short of 4 times
  // 10 and the test notices.
  EXPECT_EQ(ok + refused, 40);
  auto r = server.client().Post("/quvinet/db/displayquviN.php", "hash=12345&limit=1&onlinee=0",
                                "application/x-www-form-urlencoded");
  EXPECT_EQ(r->body, std::to_string(ok) + ",__");
}

TEST_F(ServerLimits, UploadsOfOneAddressAreLimitedAndRefusedOnesDoNotCount) {
  std::string bad = "string=" + encode_base64("not a song") + "&name=1.ini";
  std::string body = "string=" + encode_base64(builtin_song(1)) + "&name=1.ini";
  std::vector<int> statuses;
  for (int i = 0; i < 3; ++i)
    statuses.push_back(server.client().Post("/quvinet/songs/bintofile.php?", bad, "application/x-www-form-urlencoded")->status);
  for (int i = 0; i < 4; ++i)
    statuses.push_back(server.client().Post("/quvinet/songs/bintofile.php?", body, "application/x-www-form-urlencoded")->status);
  // The three bad files come first and would have used up the burst of 2 if they counted. The next
  // two are still accepted, and only then does the limit answer.
  EXPECT_EQ(statuses, (std::vector<int>{400, 400, 400, 200, 200, 429, 429}));
}

TEST(ServerProxy, LimitsActOnTheForwardedAddressOnlyFromATrustedProxy) {
  auto likes = [](ServerProcess& s, const std::string& from) {
    std::vector<int> out;
    for (int i = 0; i < 3; ++i)
      out.push_back(s.client()
                        .Post("/quvinet/db/addscorequvi0.php", {{"X-Forwarded-For", from}}, "name=1&hash=12345",
                              "application/x-www-form-urlencoded")
                        ->status);
    return out;
  };
  // With a burst of 2 and one like a minute, the third quick request of an address gets 429. The
  // exact lists hold as long as the requests of both addresses finish before a like is refilled.
  ServerProcess behind({"--like-burst", "2", "--likes-per-minute", "1", "--trusted-proxies", "127.0.0.1"});
  EXPECT_EQ(likes(behind, "203.0.113.1"), (std::vector<int>{200, 200, 429}));
  EXPECT_EQ(likes(behind, "203.0.113.2"), (std::vector<int>{200, 200, 429}));
  EXPECT_NE(behind.log().find(" 203.0.113.2 POST "), std::string::npos) << behind.log();
  // Without a trusted proxy the header is the client's say-so: ignored.
  ServerProcess open({"--like-burst", "2", "--likes-per-minute", "1"});
  EXPECT_EQ(likes(open, "203.0.113.1"), (std::vector<int>{200, 200, 429}));
  // Both names fall back on the one address the connection comes from. The first three requests
  // used up its burst of 2, so nothing is left for these.
  EXPECT_EQ(likes(open, "203.0.113.2"), (std::vector<int>{429, 429, 429}));
}

}  // namespace
}  // namespace mk::test
