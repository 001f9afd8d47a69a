// MIDI out: each note is where its sound sounds; a note of an instrument
// that rings out goes on while its sound rings, and a sustained one ends at
// its release; when every channel sounds, a ringing note gives its channel
// up before a held one does.
#include <gtest/gtest.h>

#include <map>

#include "instruments/voices.h"
#include "midi/midi_keys.h"
#include "midi/mpe_out.h"
#include "midi/sounding_notes.h"
#include "platform/headless/midi.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

TEST(SoundingNotes, TheRegisterOfASetIsWhereMostOfItsSamplesSay) {
  auto set = [](int c1, std::map<int, int> odd = {}) {
    return [=](const std::string& name) {
      if (name.rfind("Kanoon", 0) != 0) return -1;
      const int k = std::stoi(name.substr(6));
      auto it = odd.find(k);
      return it != odd.end() ? it->second : c1 < 0 ? -1 : c1 + key_semitone_of(k);
    };
  };
  struct Case {
    const char* name;
    SoundingNotes::UnityNote unity;
    int c1;
  };
  const Case cases[] = {
      {"every sample names its key's note an octave up", set(60), 60},
      {"no sample names a note", set(-1), -1},
      {"one sample of another octave is outvoted", set(48, {{3, 77}}), 48},
      {"notes of other pitch classes say nothing of the register", set(-1, {{0, 61}, {1, 60}, {2, 60}}), -1},
      {"one sample that names its note is enough", set(-1, {{12, 93}}), 72},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundingNotes::c1_of("Kanoon", c.unity), c.c1) << c.name;

  SoundingNotes notes(48);
  notes.set_c1("Kanoon", 60);
  EXPECT_EQ(notes.note("Kanoon0"), 60);
  EXPECT_EQ(notes.note("Kanoon12"), 81);  // A2
  EXPECT_EQ(notes.note("Kanoon15"), 61);  // C#1
  EXPECT_EQ(notes.note("Piano12"), 69) << "a set not learned sounds from the fallback";
  EXPECT_EQ(notes.note("Kanoon99"), 48) << "no key sound";
  EXPECT_EQ(notes.note("jingle_intro"), 48);
}

class MidiOutput : public test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    start_to_main();
    midi_.set_output_open(true);
    app().note_out = &out_;
    out_.start();
    midi_.take_sent();
  }
  void TearDown() override {
    app().note_out = nullptr;
    AppTest::TearDown();
  }
  void choose(const char* instrument) {
    app().snd = instrument;
    give_intrument(app());
  }
  void press(int k) { app().pf.input.keys.press(KeySource::computer_keyboard, k); }
  void release(int k) { app().pf.input.keys.release(KeySource::computer_keyboard, k); }
  // Frames as the desktop runs them, MIDI out's step after each; the
  // note-offs sent meanwhile, by note.
  std::vector<int> step(int n = 1) {
    std::vector<int> offs;
    for (int i = 0; i < n; ++i) {
      frames(1);
      out_.update(app());
      for (const MidiMessage& m : midi_.take_sent())
        if (m.type() == midi::kNoteOff) offs.push_back(m.bytes[1]);
    }
    return offs;
  }

  headless::HeadlessMidi midi_;
  MpeOut out_{midi_, kDefaultMidiBase};
};

TEST_F(MidiOutput, ARingingNoteGoesOnUntilItsSoundHasDiedASustainedOneEndsAtItsRelease) {
  host().sound.set_length("Piano0", 500);
  press(0);
  step();
  release(0);
  EXPECT_EQ(step(), std::vector<int>{}) << "the Piano rings on";
  const double released = app().now();
  std::vector<int> offs;
  while (offs.empty() && app().now() < released + 1000) offs = step();
  EXPECT_EQ(offs, std::vector<int>{48});
  EXPECT_GE(app().now(), released + 500 - 2 * 16.7) << "ended with its sound";

  choose("Violin");
  press(0);
  step();
  release(0);
  EXPECT_EQ(step(), std::vector<int>{48});
}

TEST_F(MidiOutput, WhenEveryChannelSoundsARingingNoteGivesItsChannelUpFirst) {
  press(0);  // held throughout: the oldest note
  step();
  for (int k = 1; k <= 14; ++k) {  // 14 more, released, ringing on
    press(k);
    step();
    release(k);
    step();
  }
  press(15);
  EXPECT_EQ(step(), std::vector<int>{50}) << "key 1 (D1), the oldest ringing note";
}

TEST_F(MidiOutput, ANoteIsWhereItsSoundSounds) {
  out_.notes().set_c1("Kanoon", 60);  // as the app learns it from the samples
  choose("Qanoon");
  press(0);
  frames(1);
  std::vector<int> ons;
  for (const MidiMessage& m : midi_.take_sent())
    if (m.type() == midi::kNoteOn) ons.push_back(m.bytes[1]);
  EXPECT_EQ(ons, std::vector<int>{60});
}

}  // namespace
}  // namespace mk
