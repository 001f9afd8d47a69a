/*
 * Checks file access inside a storage folder and the unpacking of archives into it. The tests work
 * on real files in a temporary folder, with the storage root often one level below it, so that
 * anything written outside the root would land where the test can look for it. Archives are built
 * in memory by a test helper, some of them damaged or hostile on purpose.
 */
#include <gtest/gtest.h>

#include "platform/storage.h"
#include "platform/zip.h"
#include "tests/support/app_fixture.h"
#include "tests/support/zip_writer.h"

namespace mk {
namespace {

TEST(Storage, PathsNeverLeaveTheFolder) {
  test::TempDir dir;
  Storage storage(dir.path() / "root", dir.path() / "files");
  EXPECT_TRUE(storage.write_text("a/b.txt", "x"));
  EXPECT_TRUE(storage.write_text("/notat0/1.jpg", "j"));  // a leading slash is the root
  EXPECT_TRUE(storage.exists("notat0/1.jpg"));
  // Some of these start inside the root and climb out later: a/../../escape.txt goes down one
  // level and up two. Reading is refused as well as writing.
  for (const char* bad : {"../escape.txt", "a/../../escape.txt", "..", "a/b/../../.."}) {
    EXPECT_FALSE(storage.write_text(bad, "x")) << bad;
    EXPECT_FALSE(storage.read_text(bad)) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.txt"));
  EXPECT_FALSE(storage.remove_folder(""));  // never the whole storage
  EXPECT_TRUE(storage.remove_folder("notat0"));
  EXPECT_FALSE(storage.exists("notat0"));
  EXPECT_FALSE(storage.remove_folder("notat0"));  // missing: nothing happens
}

TEST(Storage, LinesAndBase64) {
  test::TempDir dir;
  Storage storage(dir.path(), dir.path());
  storage.write_text("l.txt", "one\r\ntwo\n\nlast");
  // CRLF and LF both end a line, a blank line is kept, and a last line without a newline still
  // counts.
  EXPECT_EQ(*storage.read_lines("l.txt"), (std::vector<std::string>{"one", "two", "", "last"}));
  EXPECT_TRUE(storage.write_lines("w.txt", {"a", ""}));
  // Each line gets its own newline, the empty one too.
  EXPECT_EQ(*storage.read_text("w.txt"), "a\n\n");
  EXPECT_FALSE(storage.read_lines("missing.txt"));
  storage.write_text("bom.txt", "\xEF\xBB\xBFone\ntwo");  // as some editors write
  EXPECT_EQ(*storage.read_lines("bom.txt"), (std::vector<std::string>{"one", "two"}));
  // The length is given because the zero byte is data here; without it the string would hold only
  // two bytes.
  storage.write_text("b.bin", std::string("Ma\0", 3));
  EXPECT_EQ(*storage.base64("b.bin"), "TWEA");
  // One byte fills only two base64 characters, so two equals signs pad the group to four.
  EXPECT_EQ(encode_base64("M"), "TQ==");
  EXPECT_EQ(encode_base64("Man"), "TWFu");
}

// Writes a zip with the given entries into the storage folder.
void make_zip(const std::filesystem::path& path, const test::ZipEntries& entries) {
  ASSERT_TRUE(write_file_atomic(path, test::stored_zip(entries)));
}

TEST(Zip, ExtractsIntoStorageAndRefusesEscapingEntries) {
  test::TempDir dir;
  Storage storage(dir.path() / "root", dir.path());
  make_zip(dir.path() / "root" / "update.zip", {{"shareFile1/arb/1.ini", "[Piano_2.0]\n"},
                                                {"shareFile1/arb/2.ini", "two"},
                                                {"../evil.txt", "x"},
                                                {"a/../../evil2.txt", "x"},
                                                {"/abs.txt", "x"}});
  // The result counts the files written: two of the five entries. /abs.txt is refused here,
  // although write_text takes a leading slash as the root.
  EXPECT_EQ(extract_zip(storage, "update.zip", ""), 2);
  EXPECT_EQ(*storage.read_text("shareFile1/arb/2.ini"), "two");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "evil.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "evil2.txt"));
  // A link is not followed.
  storage.write_text("link.zip", test::stored_zip({{"link", "/etc/passwd"}, {"ok.ini", "fine"}}, {"link"}));
  EXPECT_EQ(extract_zip(storage, "link.zip", "odd"), 1);
  EXPECT_FALSE(storage.exists("odd/link"));
  EXPECT_EQ(storage.read_text("odd/ok.ini").value_or(""), "fine");
  // An entry whose bytes do not match their checksum refuses the archive:
  // nothing of it is written.
  std::string zip = test::stored_zip({{"bad.ini", "damaged"}, {"ok2.ini", "fine"}});
  // The helper stores entries uncompressed, so the text can be found in the archive and changed
  // after its checksum was computed.
  zip[zip.find("damaged")] = 'D';
  storage.write_text("odd.zip", zip);
  EXPECT_EQ(extract_zip(storage, "odd.zip", "odd"), 0);
  EXPECT_FALSE(storage.exists("odd/bad.ini"));
  // The intact entry must be missing too, so checking has to finish before the first file is
  // written.
  EXPECT_FALSE(storage.exists("odd/ok2.ini"));
  storage.write_text("broken.zip", "not a zip");
  // An unreadable archive and a missing one both give 0, the same as an archive that was refused.
  EXPECT_EQ(extract_zip(storage, "broken.zip", ""), 0);
  EXPECT_EQ(extract_zip(storage, "missing.zip", ""), 0);
}

}  // namespace
}  // namespace mk
