// maqamkeys --export SONG OUT from the command line: the options, a MIDI
// file written, and every refusal said on stderr with exit code 1; the MIDI
// settings of the settings file.
#include <sstream>

#include "apps/desktop/desktop_app.h"
#include "apps/desktop/desktop_midi.h"
#include "apps/desktop/export_command.h"
#include "tests/export/export_fixture.h"

namespace mk::test {
namespace {

// Options that parse have to reach their fields, and one bad option is enough to refuse the whole
// command line.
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
  // In turn: the output is missing, the base is too high, the base is no number, the API is
  // unknown, and a plain switch is given a value. With 25 keys a base of 104 would reach 104 + 24
  // = 128, past MIDI's highest note, 127.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--export", "a.ini"}, {"--midi-base", "104"},
                                       {"--midi-base", "x"}, {"--midi-api", "coreaudio"}, {"--midi-out=1"}}) {
    // Fresh options for each case, so nothing parsed earlier carries over.
    desktop::Options b;
    EXPECT_EQ(desktop::parse_options(bad, b, error), desktop::Parse::error) << bad[0];
  }
}

class ExportCli : public ExportTest {
 protected:
  // Calls the command directly with the options filled in, so no parsing is involved. Both streams
  // are joined into `said`, where a test finds the message whichever of them it went to.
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

  // The song does not exist, so the command has to say so, return 1 and leave no output file
  // behind.
  EXPECT_EQ(run((dir_ / "none.ini").string(), (dir_ / "none.mid").string(), said), 1);
  EXPECT_NE(said.find("no song file"), std::string::npos) << said;
  EXPECT_NE(said.find("nothing was written"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none.mid"));

  // The song is fine this time; the ending of the output name alone causes the refusal.
  EXPECT_EQ(run(song.string(), (dir_ / "cli.ogg").string(), said), 1);
  EXPECT_NE(said.find("must end in .wav, .mid or .midi"), std::string::npos) << said;
}


// The file ending picks the format. Key 2 is listed after the scale's name, and the note played on
// it must come out with a quarter-flat sign, which an ordinary flat would not match.
TEST_F(ExportCli, WritesSheetMusic) {
  auto song = write_song("sheet", {{2, 100, 600}}, "Aud", "Rast_Do", {2}, 1.0);
  std::string said;
  EXPECT_EQ(run(song.string(), (dir_ / "sheet.musicxml").string(), said), 0) << said;
  auto xml = read_file(dir_ / "sheet.musicxml");
  ASSERT_TRUE(xml);
  EXPECT_NE(xml->find("<score-partwise version=\"3.1\">"), std::string::npos);
  EXPECT_NE(xml->find("<accidental>quarter-flat</accidental>"), std::string::npos);
  // The same song with an ending that is not supported is refused, and the message names .musicxml
  // as the one for sheet music.
  EXPECT_EQ(run(song.string(), (dir_ / "sheet.pdf").string(), said), 1);
  EXPECT_NE(said.find("or .musicxml for sheet music"), std::string::npos) << said;
}

// Settings are worked out from the file first, and a value given on the command line replaces the
// one read.
TEST_F(ExportCli, MidiSettingsComeFromTheFileAndTheCommandLineWins) {
  const auto file = dir_ / "settings.ini";
  write_file_atomic(file, "[midi]\nbase=60\nout=1\napi=jack\n");
  desktop::Options o;
  // The options are still untouched here, so all three values come from the file.
  desktop::MidiSettings s = desktop::midi_settings(file, o);
  EXPECT_EQ(s.base, 60);
  EXPECT_TRUE(s.out);
  EXPECT_EQ(s.api, "jack");
  o.midi_base = 36;
  o.midi_api = "alsa";
  s = desktop::midi_settings(file, o);
  EXPECT_EQ(s.base, 36);
  EXPECT_EQ(s.api, "alsa");
  // Values out of range or unknown keep the defaults.
  write_file_atomic(file, "[midi]\nbase=120\nout=maybe\napi=coreaudio\n");
  // Each bad value falls back by itself without an error: base 120 would put the top key at 144,
  // so it becomes 48, and "maybe" leaves the output off.
  s = desktop::midi_settings(file, desktop::Options{});
  EXPECT_EQ(s.base, 48);
  EXPECT_FALSE(s.out);
  EXPECT_EQ(s.api, "");
  // A missing file is no error either and gives the same default base.
  s = desktop::midi_settings(dir_ / "missing.ini", desktop::Options{});
  EXPECT_EQ(s.base, 48);
}

}  // namespace
}  // namespace mk::test
