// Debian's MuseScore 3 converts the exported MusicXML, headless under Xvfb,
// into its own score: one part per voice, the lowered notes with quarter-tone
// accidentals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "export/song_export.h"
#include "tests/export/export_fixture.h"

namespace mk::test {
namespace {

class MuseScoreImport : public ExportTest {
 protected:
  // The .mscx MuseScore makes of the song's MusicXML.
  std::string converted(const std::filesystem::path& song) {
    const auto xml = dir_ / (song.stem().string() + ".musicxml");
    const auto mscx = dir_ / (song.stem().string() + ".mscx");
    std::string error;
    EXPECT_TRUE(export_song(song, xml, settings_, error)) << error;
    const std::string command = std::string("timeout 120 xvfb-run -a ") + MSCORE3 + " -o '" + mscx.string() +
                                "' '" + xml.string() + "' > '" + (dir_ / "mscore.log").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    auto text = read_file(mscx);
    EXPECT_TRUE(text) << "no score from MuseScore";
    return text ? *text : "";
  }
  static size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(MuseScoreImport, APartPerVoiceAndQuarterToneAccidentals) {
  // Rast on Mi in both octaves (G# and D# half-flat), E and Bb lowered by
  // hand (E and Bb half-flat), with a second voice.
  const std::string mscx = converted(write_song(
      "rast", {{2, 50, 500}, {18, 500, 1000}, {21, 1000, 1500}, {23, 1500, 2000}, {19, 2000, 2500}, {4, 2500, 6000}},
      "Kanoon+Violin", "Rast_Mi", {2, 18, 21, 23, 19}, 7));
  EXPECT_EQ(count(mscx, "<Part>"), 2u) << "one part per voice";
  EXPECT_NE(mscx.find("Kanoon"), std::string::npos);
  EXPECT_NE(mscx.find("Violin"), std::string::npos);
  // Per part: E half-flat, G# and D# half-flat (twice), Bb half-flat.
  EXPECT_EQ(count(mscx, "<subtype>accidentalQuarterToneFlatStein</subtype>"), 2u);
  EXPECT_EQ(count(mscx, "<subtype>accidentalQuarterToneSharpStein</subtype>"), 6u);
  EXPECT_EQ(count(mscx, "<subtype>accidentalThreeQuarterTonesFlatZimmermann</subtype>"), 2u);
  EXPECT_NE(mscx.find("<Tie>"), std::string::npos) << "the long G is tied across the bar line";
}

}  // namespace
}  // namespace mk::test
