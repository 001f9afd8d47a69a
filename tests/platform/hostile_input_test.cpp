// Hostile files in storage and what interrupted or failing writes leave:
// archives that lie about their sizes or unpack to far more than they
// weigh, huge INI documents, planted links and link loops, the file-size
// limit. Each is survived with a clear reason, nothing outside storage is
// touched and the files that were there stay whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/storage.h"
#include "platform/zip.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

namespace fs = std::filesystem;

void put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>(v >> 8);
}
void put64(std::string& s, std::uint64_t v) {
  put32(s, static_cast<std::uint32_t>(v));
  put32(s, static_cast<std::uint32_t>(v >> 32));
}

// A zip64 archive of one stored entry of five bytes whose directory claims
// `declared` bytes unpacked.
std::string lying_zip(const std::string& name, std::uint64_t declared) {
  const std::string data = "hello";
  std::string extra;
  put16(extra, 1);  // zip64 sizes
  put16(extra, 16);
  put64(extra, declared);
  put64(extra, data.size());
  auto header = [&](bool central) {
    std::string h;
    put32(h, central ? 0x02014b50 : 0x04034b50);
    if (central) put16(h, 45);
    put16(h, 45);  // version needed
    put16(h, 0);   // flags
    put16(h, 0);   // stored
    put32(h, 0);   // time and date
    put32(h, 0x3610a686);  // CRC-32 of "hello"
    put32(h, 0xffffffff);
    put32(h, 0xffffffff);
    put16(h, static_cast<std::uint16_t>(name.size()));
    put16(h, static_cast<std::uint16_t>(extra.size()));
    if (central) {
      put16(h, 0);  // comment
      put16(h, 0);  // disk
      put16(h, 0);  // internal attributes
      put32(h, 0);  // external attributes
      put32(h, 0);  // local header offset
    }
    return h + name + extra;
  };
  std::string zip = header(false) + data;
  const auto cd_offset = static_cast<std::uint32_t>(zip.size());
  const std::string cd = header(true);
  zip += cd;
  put32(zip, 0x06054b50);
  put16(zip, 0);
  put16(zip, 0);
  put16(zip, 1);
  put16(zip, 1);
  put32(zip, static_cast<std::uint32_t>(cd.size()));
  put32(zip, cd_offset);
  put16(zip, 0);
  return zip;
}

// Writes a zip of the entries, deflated unless `store` is set.
void make_zip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries,
              bool store = false) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const auto& [name, data] : entries) {
    zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
    zip_int64_t i = zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE);
    ASSERT_GE(i, 0) << name;
    if (store) zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
  }
  ASSERT_EQ(zip_close(za), 0);
}

class HostileStorage : public ::testing::Test {
 protected:
  HostileStorage() : storage(dir.path() / "root", dir.path() / "files") {}
  // Every path under storage, for "nothing was installed".
  std::vector<std::string> listing() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(storage.root()))
      out.push_back(fs::relative(e.path(), storage.root()).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  test::TempDir dir;
  Storage storage;
};

TEST_F(HostileStorage, ArchiveThatLiesAboutItsSizeIsRefused) {
  const std::string zip = lying_zip("shareFile1/arb/1.ini", 1ull << 60);
  ASSERT_LT(zip.size(), 200u);
  ASSERT_TRUE(storage.write_text("update102.zip", zip));
  ASSERT_TRUE(storage.write_text("shareFile1/arb/1.ini", "old song"));
  const auto before = listing();
  std::string why;
  EXPECT_EQ(extract_zip(storage, "update102.zip", "", &why), 0);
  EXPECT_NE(why.find("larger than"), std::string::npos) << why;
  EXPECT_EQ(storage.read_text("shareFile1/arb/1.ini"), "old song");
  EXPECT_EQ(listing(), before);
}

// Refused archives of each kind: the reason names the limit, nothing of the
// archive appears, the files that were there stay.
TEST_F(HostileStorage, ArchivesPastALimitInstallNothing) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    ZipLimits limits;
    const char* reason;
  };
  ZipLimits few;
  few.max_entries = 3;
  ZipLimits small_total;
  small_total.max_total_bytes = 100000;
  ZipLimits small_entry;
  small_entry.max_entry_bytes = 1000;
  const std::string song(30000, 's');
  const std::vector<Case> cases = {
      // 12 MiB of zeros pack into some 12 KB: a bomb by its ratio.
      {"bomb", {{"a/1.ini", "fine"}, {"a/2.ini", std::string(12 << 20, '\0')}}, {}, "packed more than"},
      {"count", {{"a/1.ini", "1"}, {"a/2.ini", "2"}, {"a/3.ini", "3"}, {"a/4.ini", "4"}}, few, "entries"},
      {"total", {{"a/1.ini", song}, {"a/2.ini", song}, {"a/3.ini", song}, {"a/4.ini", song}}, small_total,
       "unpacks to more than"},
      {"entry", {{"a/1.ini", "fine"}, {"a/2.ini", std::string(5000, 'x')}}, small_entry, "larger than"},
  };
  ASSERT_TRUE(storage.write_text("a/1.ini", "old"));
  for (const Case& c : cases) {
    make_zip(storage.root() / "u.zip", c.entries);
    const auto before = listing();
    std::string why;
    EXPECT_EQ(extract_zip(storage, "u.zip", "", &why, c.limits), 0) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    EXPECT_EQ(storage.read_text("a/1.ini"), "old") << c.what;
    EXPECT_EQ(listing(), before) << c.what;
  }
}

TEST_F(HostileStorage, DamagedEntryLateInTheArchiveInstallsNothing) {
  make_zip(storage.root() / "u.zip", {{"a/1.ini", "new one"}, {"a/2.ini", "new two"}, {"a/3.ini", "three bytes"}},
           true);
  // Flip a byte of the last entry's data: its check sum no longer matches.
  std::string bytes = *storage.read_text("u.zip");
  size_t at = bytes.rfind("three bytes");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'T';
  ASSERT_TRUE(storage.write_text("u.zip", bytes));
  ASSERT_TRUE(storage.write_text("a/1.ini", "old"));
  std::string why;
  EXPECT_EQ(extract_zip(storage, "u.zip", "", &why), 0);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(storage.read_text("a/1.ini"), "old");
  EXPECT_FALSE(storage.exists("a/2.ini"));
}

// One file named twice, or in two spellings, is one file: the later bytes.
TEST_F(HostileStorage, AFileNamedTwiceInstallsOnce) {
  make_zip(storage.root() / "u.zip", {{"a/1.ini", "first"}, {"a//./1.ini", "second"}, {"a/2.ini", "two"}});
  std::string why;
  EXPECT_EQ(extract_zip(storage, "u.zip", "", &why), 2) << why;
  EXPECT_EQ(storage.read_text("a/1.ini"), "second");
  EXPECT_EQ(storage.read_text("a/2.ini"), "two");
}

TEST_F(HostileStorage, HugeIniDocumentsKeepEveryKey) {
  std::string text = "[qq]\n";
  for (int i = 0; i < 160000; ++i) text += "n" + std::to_string(i) + "=" + std::to_string(i % 977) + "\n";
  IniDocument doc = IniDocument::parse(text);
  EXPECT_EQ(doc.read_real("qq", "n159999", -1), 159999 % 977);
  for (int i = 0; i < 160000; ++i) doc.write_real("new", "k" + std::to_string(i), i);
  EXPECT_EQ(doc.read_real("new", "k123456", -1), 123456);
  doc.remove_key("new", "k0");
  EXPECT_FALSE(doc.has_key("new", "k0"));
  EXPECT_EQ(doc.read_real("new", "k1", -1), 1);  // the index follows the removal
  EXPECT_EQ(IniDocument::parse(doc.to_text()).to_text(), doc.to_text());
}

// An INI file larger than any the app writes reads as empty and is kept.
TEST_F(HostileStorage, OversizedIniFileIsNeitherReadNorOverwritten) {
  const fs::path big = storage.root() / "quvi2.ini";
  fs::create_directories(storage.root());
  { std::ofstream(big) << "[quvi]\nver=3\n"; }
  fs::resize_file(big, kMaxIniBytes + 1);
  ::testing::internal::CaptureStderr();
  {
    IniFile f(storage, "quvi2.ini");
    EXPECT_FALSE(f.has_section("quvi"));
    f.write_real("quvi", "ver", 4);
    EXPECT_FALSE(f.close());
  }
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("quvi2.ini is over"), std::string::npos);
  EXPECT_EQ(fs::file_size(big), kMaxIniBytes + 1);
}

TEST_F(HostileStorage, InterruptedWritesAreClearedAtStartUp) {
  const fs::path root = storage.root();
  ASSERT_TRUE(storage.write_text("Playlist.ini", "kept\n"));
  ASSERT_TRUE(storage.write_text("my.tmp-song.ini", "a user's song"));
  ASSERT_TRUE(write_file_atomic(root / "Playlist.ini.tmp-0123456789abcdef", "torn"));
  ASSERT_TRUE(write_file_atomic(root / "shareFile0/arb/1.ini.tmp-fedcba9876543210", "torn"));
  ASSERT_TRUE(write_file_atomic(root / ".unzip-00112233445566aa/shareFile1/arb/1.ini", "half"));
  Storage again(root, dir.path() / "files");  // the next start
  EXPECT_FALSE(fs::exists(root / "Playlist.ini.tmp-0123456789abcdef"));
  EXPECT_FALSE(fs::exists(root / "shareFile0/arb/1.ini.tmp-fedcba9876543210"));
  EXPECT_FALSE(fs::exists(root / ".unzip-00112233445566aa"));
  EXPECT_EQ(again.read_text("Playlist.ini"), "kept\n");
  EXPECT_EQ(again.read_text("my.tmp-song.ini"), "a user's song");
}

// A write past the file-size limit fails with its reason and keeps the old
// file; the process lives on (no SIGXFSZ death).
TEST_F(HostileStorage, FileSizeLimitFailsTheWriteAndKeepsTheOldFile) {
  ASSERT_TRUE(storage.write_text("song.ini", "old"));
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit small{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &small);
    std::signal(SIGXFSZ, SIG_DFL);  // as a fresh process has it
    Storage child(storage.root(), dir.path() / "files");
    bool wrote = child.write_text("song.ini", std::string(5000, 'x'));
    bool reason = child.last_error().find("write") != std::string::npos;
    _exit(!wrote && reason && child.read_text("song.ini") == "old" ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(storage.read_text("song.ini"), "old");
}

// Paths that cannot be resolved (a link loop) are refused, not let through.
TEST_F(HostileStorage, UnresolvablePathsAreRefused) {
  fs::create_symlink("loop", storage.root() / "loop");
  EXPECT_FALSE(storage.resolve("loop/x.ini"));
  EXPECT_FALSE(storage.write_text("loop/x.ini", "x"));
  EXPECT_FALSE(storage.last_error().empty());
  EXPECT_FALSE(storage.read_text("loop/x.ini"));
  // A link that leads outside is refused as before.
  fs::create_symlink(dir.path(), storage.root() / "out");
  EXPECT_FALSE(storage.write_text("out/escape.txt", "x"));
  EXPECT_FALSE(fs::exists(dir.path() / "escape.txt"));
}

TEST_F(HostileStorage, PrivateFilesAreReadableByTheirOwnerOnly) {
  const mode_t old = umask(0);
  const fs::path file = dir.path() / "maqamkeys.ini";
  EXPECT_TRUE(write_file_atomic(file, "access_value=1", nullptr, kPrivateFileMode));
  umask(old);
  struct stat st{};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace mk
