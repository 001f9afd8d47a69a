// MusicXML export: spelled pitches, a structure check of the document, and a
// table of songs read back to the same pitches and onsets within the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "export/musicxml_export.h"
#include "export/musicxml_score.h"
#include "export/song_export.h"
#include "tests/export/export_fixture.h"
#include "tests/export/musicxml_reader.h"

namespace mk::test {
namespace {

// Indexed by the letter's place in "CDEFGAB", giving semitones above C; `played` relies on the two
// orders matching.
constexpr int kLetterClass[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr double kDivisionMs = 125;  // a sixteenth at 120 bpm

// The key and tuning a written pitch stands for.
struct Played {
  int semitone;  // from C1
  bool lowered;
  bool operator==(const Played& o) const { return semitone == o.semitone && lowered == o.lowered; }
};
// Undoes the spelling. An alter ending in a half marks a lowered key, and adding 0.5 gives back
// the key's own semitone. D with 0.5 in octave 4 gives 12 + 2 + 1 = 15, and E with -1.5 gives 12 +
// 4 - 1 = 15, so both spellings lead to key 21. Octave 3 is subtracted because C1 is written as
// C3.
Played played(const ReadNote& n) {
  const int letter = static_cast<int>(std::string_view("CDEFGAB").find(n.step));
  const bool lowered = std::fabs(n.alter - std::round(n.alter)) > 0.25;
  const int up = static_cast<int>(std::lround(lowered ? n.alter + 0.5 : n.alter));
  return {(n.octave - 3) * 12 + kLetterClass[letter] + up, lowered};
}
// Key index of each semitone from C1.
constexpr int kKeyOfSemitone[25] = {0, 15, 1, 16, 2, 3, 17, 4, 18, 5, 19, 6, 7, 20, 8, 21, 9, 10, 22, 11, 23, 12, 24, 13, 14};

class MusicXmlExport : public ExportTest {
 protected:
  // The .musicxml ending of the output path selects the format. The checks are EXPECT because
  // ASSERT can't be used in a function that returns a value; after a failed read the caller gets
  // the score parsed from an empty string.
  ReadScore exported(const std::filesystem::path& song) {
    const auto out = dir_ / (song.stem().string() + ".musicxml");
    std::string error;
    EXPECT_TRUE(export_song(song, out, settings_, error)) << error;
    auto text = read_file(out);
    EXPECT_TRUE(text);
    return read_musicxml(text ? *text : "");
  }
};

TEST(MusicXmlPitch, LoweredKeysAreSpelledAsTheMaqamSpellsThem) {
  struct Case {
    int key;
    bool lowered;
    Spelling spelling;
    char step;
    double alter;
    int octave;
    const char* accidental;
  };
  // A lowered key's alter is that of its plain spelling less 0.5: D# is 1 - 0.5 = 0.5, Eb is -1 -
  // 0.5 = -1.5. Halves are exact in binary, so the doubles can be compared with EXPECT_EQ.
  const Case cases[] = {
      {2, true, Spelling::flat, 'E', -0.5, 3, "quarter-flat"},            // E1 half-flat
      {13, true, Spelling::flat, 'B', -0.5, 4, "quarter-flat"},           // B2 half-flat
      {21, true, Spelling::sharp, 'D', 0.5, 4, "quarter-sharp"},          // D#2 half-flat (Rast on Mi)
      {21, true, Spelling::flat, 'E', -1.5, 4, "three-quarters-flat"},    // Eb2 half-flat
      {24, true, Spelling::sharp, 'A', 0.5, 4, "quarter-sharp"},          // A#2 half-flat (Rast on Si)
      {15, true, Spelling::flat, 'D', -1.5, 3, "three-quarters-flat"},    // Db1 half-flat
      {15, false, Spelling::sharp, 'C', 1, 3, "sharp"},                   // C#1
      {16, false, Spelling::sharp, 'E', -1, 3, "flat"},                   // Eb1: the key's name
      {14, false, Spelling::flat, 'C', 0, 5, ""},                         // C3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const WrittenPitch w = written_pitch(c.key, c.lowered, c.spelling);
    EXPECT_EQ(w.step, c.step);
    EXPECT_EQ(w.alter, c.alter);
    EXPECT_EQ(w.octave, c.octave);
    EXPECT_STREQ(w.accidental, c.accidental);
  }
}

TEST_F(MusicXmlExport, SongsReadBackToTheirPitchesAndOnsets) {
  struct Song {
    const char* name;
    std::vector<TestNote> notes;
    const char* instruments;
    const char* mkam;
    // Key indices, not semitones. Only these keys get a [Tone] line, so key 17 in "quarter tones"
    // stays a plain F# among lowered neighbours.
    std::vector<int> lowered;
    double time;
  };
  const Song songs[] = {
      {"one voice", {{0, 100, 600}, {1, 600, 1100}, {2, 1180, 1500}, {14, 1500, 2500}}, "Piano", "none", {}, 3},
      {"two voices", {{7, 50, 400}, {9, 400, 900}, {11, 900, 1900}}, "Aud+Violin", "Ajam_Do", {}, 2},
      {"quarter tones",
       {{2, 40, 500}, {17, 500, 1000}, {18, 1000, 1500}, {19, 1500, 2000}, {21, 2000, 2500}, {23, 2500, 3000},
        {9, 3000, 3500}, {16, 3500, 4200}},
       "Kanoon", "Rast_Mi", {2, 16, 18, 19, 21, 23, 9}, 5},
      {"long notes", {{4, 500, 5200}, {11, 500, 5200}, {6, 5200, 9100}, {20, 9050, 9300}}, "FLUT", "none", {20}, 10},
  };
  for (const Song& s : songs) {
    SCOPED_TRACE(s.name);
    const ReadScore r = exported(write_song(s.name, s.notes, s.instruments, s.mkam, s.lowered, s.time));
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(r.title, s.name);
    EXPECT_EQ(r.maqam, s.mkam);
    EXPECT_EQ(r.divisions, 4);
    const std::string instruments = s.instruments;
    const size_t plus = instruments.find('+');
    // ASSERT, since the part indexing below needs these parts to exist. Without a '+', `substr(0,
    // npos)` below yields the whole instrument name.
    ASSERT_EQ(r.parts.size(), plus == std::string::npos ? 1u : 2u) << "a part per voice";
    EXPECT_EQ(r.parts[0].name, instruments.substr(0, plus));
    if (plus != std::string::npos) {
      EXPECT_EQ(r.parts[1].name, instruments.substr(plus + 1));
    }
    for (const ReadPart& p : r.parts) {
      ASSERT_EQ(p.notes.size(), s.notes.size()) << p.id;
      // Each recorded note can be claimed once. With equal counts and every written note matched,
      // no recorded note is left over, whatever order the notes of a part are read in.
      std::vector<bool> found(s.notes.size(), false);
      for (const ReadNote& n : p.notes) {
        const Played pl = played(n);
        bool matched = false;
        for (size_t i = 0; i < s.notes.size() && !matched; ++i) {
          const TestNote& t = s.notes[i];
          const bool lowered = std::find(s.lowered.begin(), s.lowered.end(), t.key) != s.lowered.end();
          if (found[i] || kKeyOfSemitone[pl.semitone] != t.key || pl.lowered != lowered) continue;
          // Onsets may move by half a division, 62.5 ms, to reach the grid. The note at 1180 ms
          // lies at 9.44 sixteenths; written at 9 it reads back as 1125 ms, 55 ms off, and
          // matches.
          if (std::fabs(n.onset * kDivisionMs - t.on) > kDivisionMs / 2) continue;
          found[i] = matched = true;
          // No song strikes a lowered key twice, so each lowered note must show its own
          // quarter-tone sign.
          if (lowered) {
            EXPECT_NE(n.accidental.find("quarter"), std::string::npos) << n.step << n.alter;
          }
        }
        EXPECT_TRUE(matched) << p.id << " " << n.step << n.alter << n.octave << " at " << n.onset;
      }
    }
  }
  // The notes held across bar lines are one tied note each.
  const ReadScore r = exported(dir_ / "long notes.ini");
  ASSERT_FALSE(r.parts.empty());
  // Keys 4 and 11 start and end together, so the duration is the same whichever of them comes
  // first.
  EXPECT_EQ(r.parts[0].notes[0].duration, 38) << "500 to 5200 ms: sixteenths 4 to 42, across two bar lines";
  // The last note starts at 9050 ms, about sixteenth 72, which falls in the fifth bar of 16.
  EXPECT_GE(r.parts[0].bar_lengths.size(), 5u);
}

TEST_F(MusicXmlExport, TheHeaderAndALegacySongsTitle) {
  auto song = write_song("Rast song", {{0, 100, 300}}, "Piano", "Rast_Do", {2}, 1);
  {
    auto t = read_file(song);
    ASSERT_TRUE(t);
    std::string text = *t;
    // `write_song` writes no performer, so one is put in right after the section header; 8 is the
    // length of "[Prefs]" with its newline.
    text.replace(text.find("[Prefs]\n"), 8, "[Prefs]\nMusicer Name=Someone & co\n");
    ASSERT_TRUE(write_file_atomic(song, text));
  }
  ReadScore r = exported(song);
  // The reader hands back the raw text, so the ampersand is expected in its escaped form.
  EXPECT_EQ(r.performer, "Someone &amp; co");
  EXPECT_EQ(r.title, "Rast song");
  // A song of the older layout keeps no title: its list name is the title,
  // in MIDI files too.
  std::vector<std::string> lines = {"Someone__3", "x", "Rast_Do", "1/2/2015."};
  // The older layout has no section or key names, so a value is known by its line's position: 4
  // lines, 24 pairs and 4 more make 56.
  for (int n = 1; n <= 24; ++n) lines.insert(lines.end(), {"0", "1"});
  lines.insert(lines.end(), {"1", "0.5", "3", "0.5"});
  std::string legacy;
  for (const std::string& l : lines) legacy += l + "\r\n";
  ASSERT_TRUE(write_file_atomic(dir_ / "Old tune.ini", legacy));
  r = exported(dir_ / "Old tune.ini");
  EXPECT_EQ(r.title, "Old tune");
  EXPECT_EQ(r.problem, "");
  std::string error;
  ASSERT_TRUE(export_song(dir_ / "Old tune.ini", dir_ / "old.mid", settings_, error)) << error;
  auto mid = read_file(dir_ / "old.mid");
  ASSERT_TRUE(mid);
  EXPECT_NE(mid->find("Title: Old tune"), std::string::npos);
  EXPECT_EQ(mid->find("Title: none"), std::string::npos);
  // Nor for a song whose length is beyond any performance.
  auto endless = write_song("endless", {{0, 100, 300}}, "Piano", "none", {}, 1e9);
  // The only note ends at 300 ms, so the refusal comes from the stated Music Time of 1e9 seconds
  // and not from the notes.
  EXPECT_FALSE(export_song(endless, dir_ / "e.musicxml", settings_, error));
  EXPECT_NE(error.find("too long for sheet music"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "e.musicxml"));
  // Nothing is written for a song that is not there.
  EXPECT_FALSE(export_song(dir_ / "missing.ini", dir_ / "m.musicxml", settings_, error));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "m.musicxml"));
}

}  // namespace
}  // namespace mk::test
