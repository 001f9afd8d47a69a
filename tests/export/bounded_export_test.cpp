// An export's size and files are bounded: a song that claims hours after its
// last note ends with its notes; one that would sound longer than the cap,
// or whose length is no number, is refused with nothing written; the free
// space is checked; and the temporary file of an export that died (kill -9)
// is removed by the next export into the folder, nothing else.
#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "export/export_file.h"
#include "rhythm/rhythm_catalogue.h"
#include "tests/export/export_fixture.h"

namespace mk::test {
namespace {

namespace fs = std::filesystem;

// Works out the length from the file's header. A file that cannot be opened gives -1, which fails
// the callers' lower bound. The cast matters because dividing whole numbers would drop the part of
// a second the tests measure.
double seconds_of(const fs::path& wav) {
  SF_INFO info{};
  SNDFILE* f = sf_open(wav.string().c_str(), SFM_READ, &info);
  if (!f) return -1;
  sf_close(f);
  return static_cast<double>(info.frames) / info.samplerate;
}

// write_song takes its length as a number, so texts such as 1e999 have to be edited into the file
// afterwards. `from` must occur in it: otherwise find gives npos and replace throws.
void replace_in(const fs::path& p, const std::string& from, const std::string& to) {
  std::ifstream in(p);
  std::string s((std::istreambuf_iterator<char>(in)), {});
  s.replace(s.find(from), from.size(), to);
  ASSERT_TRUE(write_file_atomic(p, s));
}

// Sets the file's time back one minute, since the clean-up leaves files that were written just now
// alone.
void age(const fs::path& p) {
  fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(1));
}

// Gives both instruments a sound for each of the keys 0 to 24, so an export fails for the reason
// under test and not for a missing sound.
class BoundedExport : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    std::vector<int> chromatic(25);
    for (int k = 0; k < 25; ++k) chromatic[static_cast<size_t>(k)] = k;
    make_sounds("Piano", chromatic);
    make_sounds("Violin", chromatic);
  }
};

TEST_F(BoundedExport, ASongClaimingHoursAfterItsNotesEndsWithThem) {
  // 1e308 is still a finite double, but multiplying it by a sample rate overflows to infinity, so
  // the claim has to be cut to the notes before it is turned into samples.
  for (double claim : {1e6, 1e308}) {
    SCOPED_TRACE(claim);
    auto song = write_song("long", {{0, 100, 400}, {4, 500, 900}}, "Piano", "none", {}, claim);
    auto out = dir_ / "long.wav";
    std::string error;
    ASSERT_TRUE(export_song(song, out, settings_, error)) << error;
    // The last press at 500 ms and its 300 ms of sound, not 1e6 s.
    EXPECT_GT(seconds_of(out), 0.8);
    EXPECT_LT(seconds_of(out), 1.0);
    EXPECT_LT(fs::file_size(out), 400000u);
  }
}

// Two songs really sound for too long and three have a length that is no finite number. The
// claimed length counts here, unlike in the test above, because something sounds until then.
TEST_F(BoundedExport, TooLongOrNoLengthIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* what;
    fs::path song;
    const char* message;
  };
  // Sounding until the claimed end: a sustained note held, or the rhythm.
  auto held = write_song("held", {{3, 100, 0}}, "Violin", "none", {}, 1e6);
  // The note ends at 200 ms; it is rhythm 377 that goes on for the three hours.
  auto rhythm = write_song("rhythm", {{3, 100, 200}}, "Piano", "none", {}, 3 * 3600.0, 377, 50);
  auto inf = write_song("inf", {{3, 100, 200}}, "Piano", "none", {}, 1.0);
  replace_in(inf, "Music Time=1.000000", "Music Time=inf");
  auto huge = write_song("huge", {{3, 100, 200}}, "Piano", "none", {}, 1.0);
  // 1e999 is beyond the range of a double, so it is well-formed text without a finite value.
  replace_in(huge, "Music Time=1.000000", "Music Time=1e999");
  auto nan = write_song("nan", {{3, 100, 200}}, "Piano", "none", {}, 1.0);
  replace_in(nan, "Music Time=1.000000", "Music Time=nan");
  // 1e6 s is 277 h (997200 s), 46 min (2760 s) and 40 s, shown as 277:46:40.
  for (const Case& c : {Case{"held", held, "lasts 277:46:40: an export is at most 2:00:00 long"},
                        Case{"rhythm", rhythm, "lasts 3:00:00: an export is at most 2:00:00 long"},
                        Case{"inf", inf, "\"Music Time=inf\" is not a number of seconds"},
                        Case{"1e999", huge, "\"Music Time=1e999\" is not a number of seconds"},
                        Case{"nan", nan, "\"Music Time=nan\" is not a number of seconds"}}) {
    SCOPED_TRACE(c.what);
    std::string error;
    const fs::path out = dir_ / (std::string(c.what) + ".wav");
    EXPECT_FALSE(export_song(c.song, out, settings_, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(out));
  }
  std::string error;
  // A MIDI export refuses the same length, although it writes no sound.
  EXPECT_FALSE(export_song(inf, dir_ / "inf.mid", settings_, error));
  EXPECT_NE(error.find("is not a number of seconds"), std::string::npos) << error;
}

TEST_F(BoundedExport, FreeSpaceIsCheckedForTheWholeFile) {
  std::string error;
  EXPECT_TRUE(room_for(dir_ / "x.wav", 1 << 20, error)) << error;
  const auto free = fs::space(dir_).available;
  // Asks for 2^40 bytes, a tebibyte, more than was free, so space released by other programs in
  // the meantime cannot turn the refusal into a pass.
  EXPECT_FALSE(room_for(dir_ / "x.wav", free + (1ull << 40), error));
  EXPECT_NE(error.find("not enough free space for " + (dir_ / "x.wav").string()), std::string::npos) << error;
}

TEST_F(BoundedExport, OnlyTheFilesOfDeadExportsAreRemoved) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  auto make = [&](const std::string& name, bool old) {
    std::ofstream(out / name) << "RIFF";
    if (old) age(out / name);
  };
  // The first three are old, unlocked and named like an export's temporary file, and they go. The
  // rest each miss one condition: held is locked, fresh is too new, notes.txt is no export type,
  // song.wav is a finished file, and .partial has no number after .part.
  make("dead.wav.tmp-0123456789abcdef", true);
  make("dead.mid.tmp-0123456789abcdef", true);
  make("older.wav.part907", true);
  make("held.wav.tmp-00000000000000ff", true);
  make("fresh.wav.tmp-0000000000000aaa", false);
  make("notes.txt.tmp-0123456789abcdef", true);
  make("song.wav", true);
  make("song.wav.partial", true);
  // A running export's file: its lock is held.
  int fd = ::open((out / "held.wav.tmp-00000000000000ff").c_str(), O_RDONLY);
  // flock locks belong to the open file and not to the process, so the clean-up's own open of this
  // file meets the lock even though the test runs both.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);

  // The descriptor has to stay open across this call, since closing it drops the lock.
  EXPECT_EQ(remove_dead_exports(out), 3);
  ::close(fd);
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(out)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"held.wav.tmp-00000000000000ff", "fresh.wav.tmp-0000000000000aaa",
                                         "notes.txt.tmp-0123456789abcdef", "song.wav", "song.wav.partial"}));
}

// A real process is killed in the middle of an export, so none of its own clean-up can run; the
// leftover must go when another export writes to the same folder.
TEST_F(BoundedExport, AnExportKilledMidwayLeavesNothingAfterTheNextExport) {
  // Ten minutes under a rhythm: long enough to be killed in the middle.
  auto long_song = write_song("long", {{3, 100, 200}}, "Piano", "none", {}, 600, 377, 50);
  // Half a second of a constant 0.1, saved under the name the export looks up for rhythm 377.
  Sample loop;
  for (int i = 0; i < kRate / 2; ++i) loop.data.push_back(0.1f);
  ASSERT_TRUE(save_sample_file((dir_ / "sounds" / (rhythm_resource_name(377) + ".wav")).string(), loop, kRate));
  const fs::path out = dir_ / "out";
  fs::create_directories(out);

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must leave through _exit: returning would run the remaining tests a second time, and
  // a plain exit would run the parent's exit handlers.
  if (child == 0) {
    std::string error;
    export_song(long_song, out / "long.wav", settings_, error);
    ::_exit(0);
  }
  // Killed once its file is there.
  auto part = [&]() -> fs::path {
    // The end of the name differs from export to export, so the file is found by its beginning; an
    // empty path means that it is not there yet.
    for (const auto& e : fs::directory_iterator(out))
      if (e.path().filename().string().rfind("long.wav.tmp-", 0) == 0) return e.path();
    return {};
  };
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (part().empty() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ::kill(child, SIGKILL);
  // Waiting for the child makes sure it is gone, and with it its open files and locks, before the
  // folder is looked at.
  int status = 0;
  ::waitpid(child, &status, 0);
  const fs::path left = part();
  // A temporary file without the finished one proves that the kill came midway; an export that had
  // already ended would fail here.
  ASSERT_FALSE(left.empty());
  EXPECT_FALSE(fs::exists(out / "long.wav"));
  age(left);  // a while later

  std::string error;
  ASSERT_TRUE(export_song(write_song("short", {{3, 100, 200}}, "Piano", "none", {}, 1.0), out / "short.wav",
                          settings_, error))
      << error;
  EXPECT_FALSE(fs::exists(left));
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(out)) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"short.wav"});
}

}  // namespace
}  // namespace mk::test
