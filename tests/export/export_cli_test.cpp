// maqamkeys --export SONG OUT from the command line: the options, a MIDI
// file written, and every refusal said on stderr with exit code 1.
#include <sstream>

#include "apps/desktop/desktop_app.h"
#include "apps/desktop/export_command.h"
#include "tests/export/export_fixture.h"

namespace mk::test {
namespace {

TEST(ExportOptions, ExportTakesASongAndAnOutputAndMidiOptionsAreChecked) {
  desktop::Options o;
  std::string error;
  ASSERT_EQ(desktop::parse_options({"--export", "a.ini", "b.wav", "--midi-base", "60", "--midi-out"}, o, error),
            desktop::Parse::run)
      << error;
  EXPECT_EQ(o.export_song, "a.ini");
  EXPECT_EQ(o.export_out, "b.wav");
  EXPECT_EQ(o.midi_base, 60);
  EXPECT_TRUE(o.midi_out);
  // One fault per case: a missing output, a base too high, a base that is no number, an API name
  // that is refused, and a value given to a plain switch. With 25 keys, base 104 would reach note
  // 104 + 24 = 128, one past MIDI's last.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--export", "a.ini"}, {"--midi-base", "104"},
                                       {"--midi-base", "x"}, {"--midi-api", "coreaudio"}, {"--midi-out=1"}}) {
    // Fresh options each time, so nothing set by an earlier case carries over.
    desktop::Options b;
    EXPECT_EQ(desktop::parse_options(bad, b, error), desktop::Parse::error) << bad[0];
  }
}

class ExportCli : public ExportTest {
 protected:
  // Fills the options directly, bypassing parse_options, and joins both output streams in said,
  // replacing the previous run's text.
  int run(const std::string& song, const std::string& out, std::string& said) {
    desktop::Options o;
    o.export_song = song;
    o.export_out = out;
    std::ostringstream so, se;
    int code = desktop::run_export(o, settings_, dir_ / "cache", so, se);
    said = so.str() + se.str();
    return code;
  }
};

TEST_F(ExportCli, WritesTheMidiFileOrSaysWhyNot) {
  auto song = write_song("cli", {{0, 100, 300}}, "Piano", "none", {}, 1.0);
  std::string said;
  EXPECT_EQ(run(song.string(), (dir_ / "cli.mid").string(), said), 0) << said;
  EXPECT_NE(said.find("exported " + song.string() + " to "), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "cli.mid"));

  // The song is missing but the output name is valid, so the refusal must come from reading the
  // song.
  EXPECT_EQ(run((dir_ / "none.ini").string(), (dir_ / "none.mid").string(), said), 1);
  EXPECT_NE(said.find("no song file"), std::string::npos) << said;
  EXPECT_NE(said.find("nothing was written"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none.mid"));

  // The same song exported above, so only the extension can cause this refusal.
  EXPECT_EQ(run(song.string(), (dir_ / "cli.ogg").string(), said), 1);
  EXPECT_NE(said.find("must end in .wav, .mid or .midi"), std::string::npos) << said;
}

}  // namespace
}  // namespace mk::test
