// Scala files: the .scl and .kbm readers against the format's cases, the
// scale's places on the keyboard, the files written for the intonation in
// use, and the tunings folder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "core/key_pitch.h"
#include "tests/support/app_fixture.h"
#include "tests/tuning/system_definitions.h"
#include "tuning/intonation_choice.h"
#include "tuning/scala.h"
#include "tuning/tuning.h"

namespace mk {
namespace {

using test::cents;

// A scale of `n` equal steps, in cents.
std::string equal_scl(int n) {
  // The file's lines in order: a comment, the description, the number of notes, then one line a
  // note. Degree 0 has no line, since it is the implied 1/1.
  std::string t = "! equal.scl\n" + std::to_string(n) + " equal\n" + std::to_string(n) + "\n";
  // std::to_string writes six decimals, so each step has the period that marks a value as cents
  // and not a ratio. It also rounds: step 1 of 53 becomes 22.641509, which is why checks on these
  // scales allow 1e-6 where steps are not whole.
  for (int i = 1; i < n; ++i) t += std::to_string(1200.0 * i / n) + "\n";
  return t + "2/1\n";
}

TEST(ScalaScale, ReadsEveryKindOfLine) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<double> cents;
    const char* description;
  };
  // The first line that is not a comment is the description, even when blank, and the next is the
  // count. After that a period decides the kind of value: "350.0" is cents, while a bare "2" is
  // the ratio 2/1, or 1200 cents. Reading stops once the count is met, so later text does no harm.
  const Case cases[] = {
      {"ratios and cents", "Mixed\n4\n9/8\n350.0\n3/2\n2\n", {cents(9 / 8.0), 350, cents(1.5), 1200}, "Mixed"},
      {"comments anywhere, blank description", "! a.scl\n!\n\n! count next\n 2\n! first\n 701.955\n 2/1\n",
       {701.955, 1200}, ""},
      {"text after a value", "x\n2\n 100.0 cents, a semitone\n2/1 octave\n", {100, 1200}, "x"},
      {"negative and above-octave cents", "odd\n3\n-50.0\n2400.\n1200.000\n", {-50, 2400, 1200}, "odd"},
      {"signs, bare periods, CRLF", "crlf\r\n3\r\n+5.\r\n.5\r\n3/1\r\n", {5, 0.5, cents(3)}, "crlf"},
      {"blank lines between notes, text after the last", "b\n2\n\n3/2\n\n2/1\nnot read\n", {cents(1.5), 1200}, "b"},
      {"big ratio", "p\n1\n531441/524288\n", {cents(531441.0 / 524288)}, "p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScalaScale s;
    ASSERT_EQ(parse_scl(c.text, s), "");
    EXPECT_EQ(s.description, c.description);
    // The sizes must agree before the loop, which indexes both vectors by the expected length.
    ASSERT_EQ(s.cents.size(), c.cents.size());
    for (size_t i = 0; i < c.cents.size(); ++i) EXPECT_NEAR(s.cents[i], c.cents[i], 1e-9) << i;
  }
}

TEST(ScalaScale, RefusesMalformedFilesWithTheirLine) {
  struct Case {
    std::string text;
    const char* says;
  };
  // The period rule also picks the message: "abc" has none and fails as a ratio, "1.2.3" fails as
  // cents. "1e400." is well formed but beyond the range of a double, and the twenty-digit count is
  // beyond 64 bits. The last case is too large by its size alone, as the padding fills the whole
  // limit and the other characters go past it.
  const Case cases[] = {
      {"", "no number of notes"},
      {"! only comments\n", "no number of notes"},
      {"desc\n", "no number of notes"},
      {"desc\nmany\n", "line 2: the number of notes is not a whole number"},
      {"desc\n-3\n", "line 2: the number of notes is not a whole number"},
      {"desc\n0\n", "no notes"},
      {"desc\n99999999999999999999\n", "not a whole number"},
      {"desc\n5000\n100.0\n", "at most 1200"},
      {"desc\n3\n100.0\n2/1\n", "names 3 notes but holds 2"},
      {"desc\n1\n-3/2\n", "line 3: a ratio cannot be negative"},
      {"desc\n1\n3/0\n", "above 0"},
      {"desc\n1\n0/5\n", "above 0"},
      {"desc\n1\n3/\n", "not a ratio"},
      {"desc\n1\nabc\n", "not a ratio"},
      {"desc\n1\n1.2.3\n", "not a number of cents"},
      {"desc\n1\n1e400.\n", "not a number of cents"},
      {"desc\n1\n" + std::string(kMaxScalaBytes, ' ') + "2/1\n", "larger than"},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters so that the oversized case does not flood the trace.
    SCOPED_TRACE(c.text.substr(0, 40));
    ScalaScale s;
    // A marker set beforehand shows whether a failing parse wrote to its output before it found
    // the error.
    s.description = "kept";
    std::string e = parse_scl(c.text, s);
    EXPECT_NE(e.find(c.says), std::string::npos) << e;
    EXPECT_EQ(s.description, "kept") << "a refused file changes nothing";
  }
}

TEST(ScalaMap, ReadsAndRefusesKeyboardMaps) {
  KeyboardMap m;
  // Seven values come first, in fixed order: map size, first note, last note, middle note,
  // reference note, frequency and octave degree. The entries follow; only 4 of the 12 are given
  // here, one of them an x.
  ASSERT_EQ(parse_kbm("! m.kbm\n12\n0\n127\n60\n69\n440.0\n12\n! map\n0\nx\n2\n 3 ! comment\n", m), "");
  EXPECT_EQ(m.size, 12);
  EXPECT_EQ(m.middle, 60);
  EXPECT_EQ(m.reference_note, 69);
  EXPECT_EQ(m.frequency, 440);
  EXPECT_EQ(m.octave_degree, 12);
  EXPECT_EQ(m.map, (std::vector<int>{0, -1, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1})) << "missing entries unmapped";

  // The same m still holds twelve entries from the map above, so a successful parse must replace
  // the old entries, not add to them.
  ASSERT_EQ(parse_kbm("0\n0\n127\n60\n60\n261.6\n0\n", m), "") << "a linear map has no entries";
  EXPECT_TRUE(m.map.empty());

  struct Case {
    const char* text;
    const char* says;
  };
  const Case bad[] = {
      {"12\n0\n127\n60\n69\n", "ends before"},
      {"999\n0\n127\n60\n69\n440\n12\n", "size of the map"},
      {"12\n0\n128\n60\n69\n440\n12\n", "last note"},
      {"12\n100\n20\n60\n69\n440\n12\n", "first note lies above"},
      {"12\n0\n127\n60\n69\n0\n12\n", "frequency"},
      {"12\n0\n127\n60\n69\nfast\n12\n", "frequency"},
      {"2\n0\n127\n60\n69\n440\n12\n0\ny\n", "scale degree or x"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.text);
    std::string e = parse_kbm(c.text, m);
    EXPECT_NE(e.find(c.says), std::string::npos) << e;
  }
}

// The intonation a scale text (and a map text, "" for none) gives.
std::string place(const std::string& scl, const std::string& kbm, Intonation& in) {
  ScalaScale s;
  KeyboardMap m;
  // The first error ends the chain, and `in` is passed on only after both texts have parsed, so a
  // parse error cannot alter it.
  if (std::string e = parse_scl(scl, s); !e.empty()) return e;
  if (!kbm.empty())
    if (std::string e = parse_kbm(kbm, m); !e.empty()) return e;
  // A null map means that no .kbm was given, which differs from a linear map with a size of 0.
  return intonation_from_scala(s, kbm.empty() ? nullptr : &m, in);
}

TEST(ScalaPlaces, ScalesFillTheNaturalsAndTheLoweredForms) {
  Intonation in;
  // Without a map, 24 notes fall on 24 places an octave: step 2c is the natural of class c and
  // step 2c - 1 its lowered form. For C that is step 23, 1150 cents, 50 below the octave.
  ASSERT_EQ(place(equal_scl(24), "", in), "");
  for (int c = 0; c < 12; ++c) {
    EXPECT_NEAR(in.natural[c], 0, 1e-9);
    EXPECT_NEAR(in.lowered[c], -50, 1e-9);
  }
  ASSERT_EQ(place(equal_scl(12), "", in), "");
  EXPECT_NEAR(in.lowered[4], -50, 1e-9) << "12 notes: the lowered forms stay a quarter tone down";

  // 53 commas placed by a 24-key map: naturals on the Pythagorean steps,
  // each lowered form 2 commas below (the 53-comma system's values).
  const int natural[12] = {0, 5, 9, 13, 18, 22, 27, 31, 36, 40, 44, 49};
  std::string kbm = "24\n0\n127\n60\n60\n261.6255653\n53\n";
  for (int j = 0; j < 24; ++j) {
    // Even entries are naturals and odd ones the lowered form of the class above: j = 1 gives c =
    // 1 and degree 5 - 2 = 3. Entry 23 wraps to c = 0, where natural[0] - 2 would be negative, so
    // it takes 53 - 2 = 51.
    const int c = (j + 1) / 2 % 12;
    kbm += std::to_string(j % 2 == 0 ? natural[c] : (c == 0 ? 51 : natural[c] - 2)) + "\n";
  }
  ASSERT_EQ(place(equal_scl(53), kbm, in), "");
  for (int c = 0; c < 12; ++c) {
    EXPECT_NEAR(in.natural[c], natural[c] * 1200.0 / 53 - 100 * c, 1e-6) << c;
    // `lowered` is measured from the class's own natural, not from the equal-tempered key. C# has
    // its natural at step 5 and its lowered form at step 3, so the value is -45.28 cents although
    // the natural itself is 13.21 high.
    EXPECT_NEAR(in.lowered[c], -2 * 1200.0 / 53, 1e-6) << c;
  }
  // The reference is not the pitch of the scale's own A, which is step 40, 5.66 cents above 900.
  // Middle C at 261.6255653 Hz is nine equal semitones below 440.
  EXPECT_NEAR(in.reference, 440, 1e-6);

  // The map's reference frequency sets the reference pitch.
  ASSERT_EQ(place(equal_scl(12), "12\n0\n127\n60\n69\n445\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", in), "");
  EXPECT_NEAR(in.reference, 445, 1e-9);

  struct Case {
    std::string scl, kbm;
    const char* says;
  };
  // In the "not mapped" case only entry 0 is given, so reference note 69, entry 9, has no degree
  // to carry the frequency. In the last case degree 1 puts C# at 300 cents, 200 from its equal
  // place.
  const Case bad[] = {
      {equal_scl(53), "", "needs a keyboard map"},
      {equal_scl(19), "19\n0\n127\n60\n60\n261.6\n19\n", "takes 12 or 24"},
      {"stretched\n12\n100.0\n200.0\n300.0\n400.0\n500.0\n600.0\n700.0\n800.0\n900.0\n1000.0\n1100.0\n1210.0\n", "",
       "repeats at 1210"},
      {equal_scl(12), "0\n0\n127\n60\n69\n500\n12\n", "outside 415 to 466"},
      {equal_scl(12), "12\n0\n127\n60\n69\n440\n12\n0\n", "not mapped"},
      {equal_scl(12), "12\n0\n127\n60\n60\n261.6\n12\n0\n13\n", "degree 13"},
      {"far\n12\n300.0\n200.0\n300.0\n400.0\n500.0\n600.0\n700.0\n800.0\n900.0\n1000.0\n1100.0\n2/1\n", "",
       "C#"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.says);
    Intonation kept;
    std::string e = place(c.scl, c.kbm, kept);
    EXPECT_NE(e.find(c.says), std::string::npos) << e;
    EXPECT_TRUE(kept.is_default()) << "a refused file changes nothing";
  }
}

// A 12-note just scale and a 12-key map from `middle`, the reference being
// the middle note at `hz`.
const char* kJust = "just\n12\n16/15\n9/8\n6/5\n5/4\n4/3\n45/32\n3/2\n8/5\n5/3\n9/5\n15/8\n2/1\n";
// Indexed by semitones above the middle note: the implied 1/1 comes first and the closing 2/1 is
// left out.
constexpr double kJustRatios[12] = {1, 16 / 15.0, 9 / 8.0, 6 / 5.0, 5 / 4.0, 4 / 3.0, 45 / 32.0, 1.5, 8 / 5.0, 5 / 3.0, 9 / 5.0, 15 / 8.0};
std::string map12(int first, int last, int middle, double hz) {
  // `middle` is written twice, as the middle note and as the reference note, so `hz` is the pitch
  // of degree 0.
  std::string t = "12\n" + std::to_string(first) + "\n" + std::to_string(last) + "\n" + std::to_string(middle) + "\n" +
                  std::to_string(middle) + "\n" + std::to_string(hz) + "\n12\n";
  for (int j = 0; j < 12; ++j) t += std::to_string(j) + "\n";
  return t;
}

TEST(ScalaPlaces, TheMapsMiddleNoteReferenceAndRangePlaceTheScale) {
  // Degree 0 on B3 (MIDI 59) at its equal-tempered 246.94 Hz: C is the
  // just 16/15 above B, 11.7 cents above its equal place.
  const double b3 = 440 * std::exp2(-10 / 12.0);
  // 47 is the same B as 59 an octave down, below the lowest key at 48, so the middle note need not
  // be on the keyboard.
  for (int middle : {59, 62, 47}) {
    SCOPED_TRACE(middle);
    Intonation in;
    const double tonic_hz = 440 * std::exp2((middle - 69) / 12.0);
    ASSERT_EQ(place(kJust, map12(0, 127, middle, tonic_hz), in), "");
    for (int c = 0; c < 12; ++c) {
      // The second % 12 is needed because C++ gives a negative remainder: for C above 59, -59 % 12
      // is -11, plus 12 is 1.
      const int above = ((c - middle) % 12 + 12) % 12;
      EXPECT_NEAR(in.key_cents(c, false), cents(kJustRatios[above]) - 100 * above, 1e-4) << "class " << c;
      EXPECT_NEAR(in.key_cents(c, true), in.key_cents(c, false) - 50, 1e-9) << "12 places: a quarter tone below";
    }
  }
  Intonation from_b;
  ASSERT_EQ(place(kJust, map12(0, 127, 59, b3), from_b), "");
  EXPECT_NEAR(from_b.key_cents(0, false), 11.731, 1e-3);

  // The range: the whole keyboard (C1..C3 are MIDI 48..72) is retuned, or
  // none of it; a range that cuts it is refused with its line.
  Intonation in;
  EXPECT_EQ(place(kJust, map12(48, 72, 59, b3), in), "");
  EXPECT_NEAR(in.key_cents(0, false), 11.731, 1e-3);
  // `in` was retuned just above, so this also shows that an accepted map with nothing in range
  // puts the defaults back.
  EXPECT_EQ(place(kJust, map12(100, 127, 59, b3), in), "");
  EXPECT_NEAR(in.key_cents(0, false), 0, 1e-9) << "nothing retuned: the default pitches";
  for (const auto& [first, last, line] : {std::tuple{60, 127, 2}, std::tuple{0, 71, 3}}) {
    Intonation kept;
    const std::string e = place(kJust, map12(first, last, 59, b3), kept);
    EXPECT_NE(e.find("line " + std::to_string(line) + ":"), std::string::npos) << e;
    EXPECT_NE(e.find("untuned"), std::string::npos) << e;
    EXPECT_TRUE(kept.is_default());
  }
  // In quarter-tone key numbers C2 is 60 and C1's lowered form 35.
  std::string q = "24\n35\n84\n60\n60\n261.625565\n24\n";
  for (int j = 0; j < 24; ++j) q += std::to_string(j) + "\n";
  std::string high_c = "c\n24\n";  // the lowered C 10 cents high
  // Entry 23 is the lowered C. At 1160 instead of 1150 it lies 40 cents below the octave, the -40
  // expected below.
  for (int j = 1; j < 24; ++j) high_c += std::to_string(j == 23 ? 1160.0 : 50.0 * j) + "\n";
  high_c += "2/1\n";
  EXPECT_EQ(place(high_c, q, in), "");
  EXPECT_NEAR(in.key_cents(0, true), -40, 1e-4);
  // substr(8) starts at the line break after "84", so only the first note changes, from 35 to 36.
  // That leaves out C1's lowered form alone, which is enough for a refusal.
  EXPECT_NE(place(high_c, "24\n36\n84" + q.substr(8), in).find("line 2:"), std::string::npos);
  // An unmapped place keeps its default pitch: a 7-note scale on the white keys.
  const std::string seven = "white\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";
  ASSERT_EQ(place(seven, "12\n0\n127\n60\n69\n440\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n", in), "");
  EXPECT_NEAR(in.key_cents(9, false), 0, 1e-9) << "A at the reference";
  // The map ties A, degree 5 or 5/3, to 440, so E is measured from A: 386.31 - 884.36 is -498.04,
  // against -500 in equal temperament, or 1.96 cents high.
  EXPECT_NEAR(in.key_cents(4, false), cents(1.25) - cents(5 / 3.0) + 500, 1e-9) << "E a just third above C";
  EXPECT_NEAR(in.key_cents(1, false), 0, 1e-9) << "C# unmapped: not retuned";
}

TEST(ScalaWrite, TheWrittenFilesGiveTheSamePitchesBack) {
  Intonation in;
  in.system = "mine";
  in.reference = 443;
  for (int c = 0; c < 12; ++c) {
    // C gets -4, which the scale cannot state as a step because degree 0 is always 1/1.
    in.natural[c] = 3.25 * (c % 5) - 4;
    in.lowered[c] = -30 - 2.5 * c;
  }
  // Class 9 now has two lowered values, -52.5 from the loop and -61 here. The files must carry the
  // one that key_cents gives.
  in.user_lowered[9] = -61;
  const std::string scl = scl_text(in), kbm = kbm_text(in);
  Intonation back;
  ASSERT_EQ(place(scl, kbm, back), "");
  for (int c = 0; c < 12; ++c)
    for (bool low : {false, true})
      EXPECT_NEAR(back.key_cents(c, low), in.key_cents(c, low), 1e-5) << c << low;
  EXPECT_NE(scl.find("\n 24\n"), std::string::npos);
}

class TuningsFolderTest : public test::AppTest {
 protected:
  void SetUp() override { start_to_main(); }
  // Reads the pitch ratio set on the key's sound, so the tests check what is heard and not just
  // the stored intonation; a ratio of 1 is 0 cents.
  double sound_cents(int k) { return cents(app().sound().pitch(app().InstroName[k])); }
};

TEST_F(TuningsFolderTest, FilesOfTheFolderAreChoicesAndABadOneChangesNothing) {
  ASSERT_TRUE(storage().make_folder(kTuningsFolder));
  // A Rast third at 11/9 by hand-written file, and its linear map: a key a
  // quarter tone, so A4 is 18 keys above middle C, at 442 Hz.
  std::string scl = "! rast.scl\nRast with 11/9\n24\n";
  for (int j = 1; j < 24; ++j) scl += (j == 7 ? std::string("11/9") : std::to_string(50.0 * j)) + "\n";
  storage().write_text("tunings/rast.scl", scl + "2/1\n");
  storage().write_text("tunings/rast.kbm", "0\n0\n127\n60\n78\n442\n24\n");
  storage().write_text("tunings/broken.scl", "broken\n3\n100.0\n");
  storage().write_text("tunings/notes.txt", "not a tuning");

  auto names = intonation_choices(app());
  // Built-in systems come first, then the folder's scales without their extension. "rast" appears
  // once despite its two files, and "broken" is listed because its contents matter only when it is
  // chosen.
  EXPECT_EQ(names, (std::vector<std::string>{"24-EDO", "53-comma", "AEU", "al-Farabi", "Turkish-53", "Safi-al-Din",
                                             "broken", "rast"}));

  // Lowered before the choice, so choosing a tuning must retune a key that is already down: 347.41
  // - 400 + 7.85 gives -44.74 cents.
  lower_key(app(), 2);  // E1
  ASSERT_EQ(choose_intonation(app(), "rast"), "");
  const double ref = cents(442 / 440.0);
  EXPECT_NEAR(sound_cents(2), cents(11 / 9.0) - 400 + ref, 1e-6);
  EXPECT_NEAR(app().intonation.reference, 442, 1e-6);

  std::string e = choose_intonation(app(), "broken");
  EXPECT_NE(e.find("names 3 notes"), std::string::npos) << e;
  EXPECT_EQ(app().intonation.system, "rast");
  EXPECT_NE(choose_intonation(app(), "../quvi2"), "");
  storage().write_text("tunings/huge.scl", std::string(kMaxScalaBytes + 1, '!'));
  EXPECT_NE(choose_intonation(app(), "huge").find("larger than"), std::string::npos);
  EXPECT_NEAR(sound_cents(2), cents(11 / 9.0) - 400 + ref, 1e-6);

  // Written back out and chosen again: the same pitches.
  ASSERT_EQ(set_class_cents(app(), 11, -42), "");
  lower_key(app(), 6);  // B1
  const double b = sound_cents(6);
  ASSERT_EQ(export_scala(app(), "mine"), "");
  EXPECT_TRUE(storage().exists("tunings/mine.kbm"));
  // A name with a slash, or one that belongs to a built-in system, is refused for export.
  EXPECT_NE(export_scala(app(), "a/b"), "");
  EXPECT_NE(export_scala(app(), "AEU"), "");
  // Moving to another system first means the pitches checked below can come only from the files.
  ASSERT_EQ(choose_intonation(app(), "24-EDO"), "");
  ASSERT_EQ(choose_intonation(app(), "mine.scl"), "");
  EXPECT_NEAR(sound_cents(6), b, 1e-5);
  EXPECT_NEAR(sound_cents(2), cents(11 / 9.0) - 400 + ref, 1e-5);

  // A file gone by the next start-up: the default system at the player's
  // reference pitch, with a log line.
  storage().remove("tunings/mine.scl");
  // A new app has to start from the saved choice, "mine", whose scale is gone although its .kbm
  // remains. E1 comes up natural, so its sound differs from 1 only by the reference.
  make_app();
  start_to_main();
  EXPECT_EQ(app().intonation.system, "24-EDO");
  EXPECT_NEAR(app().intonation.reference, 442, 1e-6);
  EXPECT_NEAR(sound_cents(2), ref, 1e-4);
  ASSERT_FALSE(host().log_lines.empty());
  EXPECT_NE(host().log_lines.back().find("no tuning named mine"), std::string::npos);
}

TEST_F(TuningsFolderTest, APairWrittenAtEveryAllowedReferenceReadsBackTheSame) {
  // 415 and 466 are the ends of the accepted range, where a reference worked out from rounded text
  // could land just outside and be refused.
  for (double hz : {415.0, 440.0, 466.0, 432.1}) {
    SCOPED_TRACE(hz);
    // The previous pass left "pair" chosen, so each pass starts again from a built-in system.
    ASSERT_EQ(choose_intonation(app(), "53-comma"), "");
    apply_maqam(app(), "Rast", "Mi");
    ASSERT_EQ(set_reference(app(), hz), "");
    ASSERT_EQ(set_class_cents(app(), 2, -45.3), "");
    // A copy, since choosing the pair replaces the app's own intonation.
    const Intonation before = app().intonation;
    // From the second pass on, this writes over the pair of the pass before.
    ASSERT_EQ(export_scala(app(), "pair"), "");
    ASSERT_EQ(choose_intonation(app(), "pair"), "");
    EXPECT_NEAR(app().intonation.reference, hz, 1e-6);
    for (int c = 0; c < 12; ++c)
      for (bool low : {false, true})
        EXPECT_NEAR(app().intonation.key_cents(c, low), before.key_cents(c, low), 1e-5) << c << low;
  }
}

}  // namespace
}  // namespace mk
