#include <gtest/gtest.h>

#include "platform/ini.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

TEST(IniDocument, ReadsSectionsKeysQuotesAndDefaults) {
  // The text mixes a quoted value, spaces round the equals sign, a CRLF ending and a line without
  // an equals sign; none of them may disturb the keys that follow.
  auto doc = IniDocument::parse(
      "[vv]\nv=\"3.4.4\"\n\n; comment\n[tone]\nsel0 = 7\nsel1=\"2\"\r\nbad line\nsel2=x\n");
  EXPECT_EQ(doc.read_string("vv", "v", ""), "3.4.4");
  EXPECT_EQ(doc.read_real("tone", "sel0", -1), 7);
  EXPECT_EQ(doc.read_real("tone", "sel1", -1), 2);
  EXPECT_EQ(doc.read_real("tone", "sel2", -1), -1);  // not a number: the default
  EXPECT_EQ(doc.read_real("tone", "sel3", 3), 3);    // missing: the default
  EXPECT_EQ(doc.read_string("nope", "v", "d"), "d");
  EXPECT_TRUE(doc.has_section("tone"));
  EXPECT_FALSE(doc.has_section("Tone"));
}

// A byte-order mark that an editor put at the start is not part of the
// first line; anywhere else it is text.
TEST(IniDocument, ALeadingByteOrderMarkIsSkipped) {
  auto doc = IniDocument::parse("\xEF\xBB\xBF[Piano_2.0]\nVersion=v2.0\n[t]\nk=\xEF\xBB\xBFv\n");
  EXPECT_TRUE(doc.has_section("Piano_2.0"));
  EXPECT_EQ(doc.read_string("t", "k", ""), "\xEF\xBB\xBFv");
  auto keys = IniDocument::parse("\xEF\xBB\xBFk=1\n");
  // A key that stands before the first section header is found under the empty section name.
  EXPECT_EQ(keys.read_real("", "k", -1), 1);
}

// A key of its own that starts with the mark keeps it through a write and a
// read, also when it is the document's first text; only a mark the writer did
// not write is skipped.
TEST(IniDocument, AKeyStartingWithAByteOrderMarkSurvivesARoundTrip) {
  const std::string mark = "\xEF\xBB\xBF";
  for (const std::string& section : {std::string(), std::string("s")}) {
    IniDocument doc;
    doc.write_string(section, mark + "k", "1");
    doc.write_string(section, "plain", "2");
    IniDocument back = IniDocument::parse(doc.to_text());
    EXPECT_EQ(back.read_string(section, mark + "k", ""), "1") << section;
    EXPECT_FALSE(back.has_key(section, "k")) << section;
    EXPECT_EQ(back.to_text(), doc.to_text()) << section;
  }
  IniDocument doc;
  doc.write_string("", "k", "1");
  EXPECT_EQ(doc.to_text().rfind(mark, 0), std::string::npos);  // no mark when none is needed
}

TEST(IniDocument, DamagedTextReadsAsFarAsItCan) {
  // Every sample holds an intact k=2 under [ok], so one check serves them all. An unclosed header
  // must not swallow the lines after it. The last sample ends at its zero byte, because it is
  // passed as a C string.
  const char* damaged[] = {"[vv\nv=1\n[ok]\nk=2\n", "\x01\x02[\xff]\n==\n=x\n[ok]\nk=2",
                           "[ok]\nk=2\n[", "k=0\n[ok]\nk=2\n\0garbage"};
  for (const char* text : damaged) {
    auto doc = IniDocument::parse(text);
    EXPECT_EQ(doc.read_real("ok", "k", -1), 2) << text;
  }
}

TEST(IniDocument, NumbersAreWrittenAsDecimalTextAndRoundTrip) {
  IniDocument doc;
  doc.write_real("a", "whole", 3);
  doc.write_real("a", "neg", -12);
  doc.write_real("a", "ratio", 0.9715318);
  doc.write_real("a", "time", 12.6);
  doc.write_string("a", "spaced", " x ");
  std::string text = doc.to_text();
  // The newline in the searched text pins the end of the value: whole=3.0 would not match.
  EXPECT_NE(text.find("whole=3\n"), std::string::npos);
  EXPECT_NE(text.find("neg=-12\n"), std::string::npos);
  EXPECT_NE(text.find("ratio=0.9715318\n"), std::string::npos);
  auto back = IniDocument::parse(text);
  EXPECT_EQ(back.read_real("a", "ratio", 0), 0.9715318);
  EXPECT_EQ(back.read_real("a", "time", 0), 12.6);
  // The outer spaces must come back too, although the parser drops spaces round an unquoted value
  // such as sel0.
  EXPECT_EQ(back.read_string("a", "spaced", ""), " x ");
}

TEST(IniFile, WritesWholeOnCloseAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  Storage storage(dir.path(), dir.path());
  {
    IniFile ini(storage, "s.ini");
    EXPECT_FALSE(ini.existed());
    ini.write_real("x", "k", 5);
  }
  auto text = storage.read_text("s.ini");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "[x]\nk=5\n");
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  // A temporary file left beside s.ini would make the count 2.
  EXPECT_EQ(files, 1);
  {
    IniFile ini(storage, "s.ini");  // read only: nothing is written back
    EXPECT_EQ(ini.read_real("x", "k", 0), 5);
  }
  EXPECT_EQ(*storage.read_text("s.ini"), "[x]\nk=5\n");
}

}  // namespace
}  // namespace mk
