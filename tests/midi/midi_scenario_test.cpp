// MIDI controllers through the scenario runner, the same code as a real
// port: notes in and outside the 25 keys, velocity, velocity 0, the sustain
// pedal around a release, the pitch wheel, a quarter-tone key, a MIDI-played
// recording that plays back the same; and what MIDI out sends for them.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "apps/scenario/scenario.h"
#include "midi/pitch_bend.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

std::string run(const std::string& script) {
  std::ostringstream out;
  ScenarioOptions opt;
  opt.assets_dir = test::test_assets().string();
  EXPECT_EQ(run_scenario(script, opt, out), 0) << out.str();
  return out.str();
}

const char* kMain = "frames 40\ngoto main_r\nframes 2\n";

TEST(MidiIn, ScenarioCases) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<const char*> expect;
  };
  const Case cases[] = {
      {"note 48 is C1; it plays in the next frame as a finger put down",
       "midi note_on 48 127\nframes 1\ndump KeySub[0] OldKey[0] snd_\nframes 1\ndump KeySub[0] OldKey[0]\n",
       {"{\"KeySub[0]\":1,\"OldKey[0]\":1,\"snd_\":\"Piano0\"}", "{\"KeySub[0]\":1,\"OldKey[0]\":1}"}},
      {"note 72 is C3, 49 C#1 (a black key)",
       "midi note_on 72 100\nmidi note_on 49 100\nframes 1\ndump KeySub[14] KeySub[15]\n",
       {"{\"KeySub[14]\":1,\"KeySub[15]\":1}"}},
      {"notes outside the keys fold by octaves: 36 to C1, 84 to C3, 85 to C#2, 127 to G2",
       "midi note_on 36 100\nmidi note_on 84 100\nmidi note_on 85 100\nmidi note_on 127 100\nframes 1\n"
       "dump KeySub[0] KeySub[14] KeySub[20] KeySub[11]\n",
       {"{\"KeySub[0]\":1,\"KeySub[14]\":1,\"KeySub[20]\":1,\"KeySub[11]\":1}"}},
      {"velocity scales the gain under the volume (64 of 127 at volume 0.5)",
       "set S_vol 0.5\nmidi note_on 50 64\nframes 1\nsounds\n",
       {"{\"op\":\"play\",\"sound\":\"Piano1\",\"loop\":false,\"gain\":0.2519685"}},
      {"velocity 0 is a note-off",
       "midi note_on 48 90\nframes 1\nmidi note_on 48 0\nframes 1\ndump KeySub[0] OldKey[0]\n",
       {"{\"KeySub[0]\":0,\"OldKey[0]\":0}"}},
      {"a sustained voice fades from its velocity's gain over the release time",
       "set ToneType 1\nmidi note_on 48 127\nframes 1\nmidi note_off 48\nframes 1\nsounds\n",
       {"{\"op\":\"gain\",\"sound\":\"Piano0\",\"loop\":false,\"gain\":1,\"fade\":0",
        "{\"op\":\"gain\",\"sound\":\"Piano0\",\"loop\":false,\"gain\":0,\"fade\":1000"}},
      {"the pedal holds a released note until it lifts",
       "midi cc 64 127\nmidi note_on 48 100\nframes 1\nmidi note_off 48\nframes 3\ndump KeySub[0] OldKey[0]\n"
       "midi cc 64 0\nframes 1\ndump KeySub[0] OldKey[0]\n",
       {"{\"KeySub[0]\":1,\"OldKey[0]\":1}\n{\"KeySub[0]\":0,\"OldKey[0]\":0}"}},
      {"a note struck again under the pedal is released, then starts again a frame later",
       "midi cc 64 127\nmidi note_on 48 100\nframes 1\nmidi note_off 48\nframes 1\nsounds\nmidi note_on 48 100\n"
       "frames 1\ndump OldKey[0]\nframes 1\ndump OldKey[0]\nsounds\n",
       {"{\"OldKey[0]\":0}", "{\"OldKey[0]\":1}", "{\"op\":\"play\",\"sound\":\"Piano0\""}},
      {"a note-off and a note-on of one key between two frames still strike twice",
       "midi note_on 48 100\nframes 1\nsounds\nmidi note_off 48\nmidi note_on 48 100\nframes 1\ndump OldKey[0]\n"
       "frames 1\ndump OldKey[0]\nsounds\n",
       {"{\"OldKey[0]\":0}", "{\"OldKey[0]\":1}", "{\"op\":\"play\",\"sound\":\"Piano0\""}},
      {"the pitch wheel bends the latest note over the control's range, and lets it back",
       "midi note_on 48 100\nframes 1\nmidi bend 16383\nframes 1\nsounds\nmidi bend 0\nframes 1\nsounds\n"
       "midi bend 8192\nframes 12\nsounds\n",
       {"\"sound\":\"Piano0\",\"loop\":false,\"gain\":0.7874015", "\"pitch\":1.06,", "\"pitch\":0.94,",
        "\"pitch\":1,"}},
      {"a quarter-tone key sounds lowered when MIDI plays it",
       "set keytone[2] 0.9715318\nmidi note_on 52 100\nframes 1\ndump pitch_\n",
       {"{\"pitch_\":0.9715318}"}},
      {"base note 60 makes note 60 key C1 and folds 47 to B1",
       "midi base 60\nmidi note_on 60 100\nmidi note_on 47 100\nframes 1\ndump KeySub[0] KeySub[6]\n",
       {"{\"KeySub[0]\":1,\"KeySub[6]\":1}"}},
      {"all notes off releases every key",
       "midi note_on 48 100\nmidi note_on 50 100\nframes 1\nmidi cc 123 0\nframes 1\ndump OldKey[0] OldKey[1]\n",
       {"{\"OldKey[0]\":0,\"OldKey[1]\":0}"}},
  };
  for (const Case& c : cases) {
    std::string out = run(std::string(kMain) + c.script);
    size_t at = 0;
    for (const char* e : c.expect) {
      size_t f = out.find(e, at);
      EXPECT_NE(f, std::string::npos) << c.name << ": wants " << e << "\n" << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
      if (f != std::string::npos) at = f;
    }
  }
}

TEST(MidiIn, AMidiPlayedRecordingPlaysBackTheSame) {
  // Record (the record control at 750, 360), play two MIDI notes, stop;
  // then play (540, 360): the player sounds the same keys, as far apart.
  std::string out = run(std::string(kMain) +
                        "touch 0 down 750 360\nframes 1\ntouch 0 up\nframes 1\n"
                        "frames 6\nmidi note_on 50 100\nframes 12\nmidi note_off 50\nframes 3\n"
                        "midi note_on 53 100\nframes 6\nmidi note_off 53\nframes 2\n"
                        "touch 0 down 750 360\nframes 1\ntouch 0 up\nframes 1\n"
                        "dump PlayArray counttime\nsounds\n"
                        "touch 0 down 540 360\nframes 1\ntouch 0 up\nframes 60\nsounds\n");
  // Presses in the frame after their message, releases in the frame after
  // the note-off: the grid of a finger.
  EXPECT_NE(out.find("{\"PlayArray\":[[0,134,0,384,0,0"), std::string::npos) << out;
  EXPECT_NE(out.find("[0,334,0,484,0,0"), std::string::npos) << out;
  EXPECT_NE(out.find("\"counttime\":2}"), std::string::npos) << out;
  auto play_time = [&](const std::string& sound, size_t from) {
    size_t at = out.find("{\"op\":\"play\",\"sound\":\"" + sound + "\"", from);
    if (at == std::string::npos) return -1.0;
    size_t t = out.find("\"time\":", at);
    return std::stod(out.substr(t + 7));
  };
  const size_t recorded = out.find("\"counttime\":2}");
  ASSERT_NE(recorded, std::string::npos);
  const size_t played = out.find("stop_all", recorded);
  ASSERT_NE(played, std::string::npos);
  EXPECT_GT(play_time("Piano1", played), 0);
  EXPECT_EQ(play_time("Piano3", played) - play_time("Piano1", played), play_time("Piano3", 0) - play_time("Piano1", 0))
      << out;
}

TEST(MidiOut, MpeZoneThenEachNoteOnItsChannelWithItsBend) {
  std::string out = run(std::string(kMain) +
                        "midi out on\n"
                        "set keytone[2] 0.9715318\n"
                        "midi note_on 52 127\nmidi note_on 55 64\nmidi sent\n"
                        "frames 1\nmidi note_off 52\nframes 1\nmidi sent\n");
  // The zone: manager channel 1, 15 member channels; then RPN 0 = 2
  // semitones on channels 2..16.
  EXPECT_NE(out.find("{\"midi\":[176,101,0]}\n{\"midi\":[176,100,6]}\n{\"midi\":[176,6,15]}"), std::string::npos) << out;
  for (int ch = 1; ch < 16; ++ch) {
    std::string rpn = "{\"midi\":[" + std::to_string(176 + ch) + ",101,0]}\n{\"midi\":[" + std::to_string(176 + ch) +
                      ",100,0]}\n{\"midi\":[" + std::to_string(176 + ch) + ",6,2]}";
    EXPECT_NE(out.find(rpn), std::string::npos) << "channel " << ch + 1;
  }
  // Key 2's keytone is lowered: its note-on tunes the sound to it, and the
  // bend follows the sound's pitch, 6144 (-50 cents).
  EXPECT_NE(out.find("{\"midi\":[225,0,48]}\n{\"midi\":[145,52,127]}"), std::string::npos) << out;
  EXPECT_NE(out.find("{\"midi\":[226,0,64]}\n{\"midi\":[146,55,64]}"), std::string::npos) << out;
  // The Piano rings out: its released note goes on while the sound rings
  // (tests/midi/midi_output_test.cpp: until it has died).
  EXPECT_EQ(out.find("{\"midi\":[129,52,64]}"), std::string::npos) << out;
}

TEST(MidiOut, AMaqamsQuarterToneGoesOutAsBend6144AndFollowsTheSound) {
  // Rast on Do lowers E: its sound's pitch is 0.9715318, -50 cents, bend
  // 6144 (LSB 0, MSB 48) before the note-on. The octave switch then moves
  // the sounding note an octave up: the note moves with the same velocity;
  // a note whose sound stopped is ended.
  std::string out = run(std::string(kMain) +
                        "midi out on\nmidi sent\nset mkam Rast_Do\ngoto main_r\nframes 30\n"
                        "midi note_on 52 127\nframes 1\nmidi sent\n"
                        "set ooktafval 1\nframes 1\nmidi sent\n");
  EXPECT_NE(out.find("{\"midi\":[225,0,48]}\n{\"midi\":[145,52,127]}\n"), std::string::npos) << out;
  // The octave doubles the key's ratio: a quarter tone below E2, note 64
  // with bend 6144 again.
  EXPECT_NE(out.find("{\"midi\":[129,52,64]}\n{\"midi\":[225,0,48]}\n{\"midi\":[145,64,127]}"), std::string::npos)
      << out;
}

TEST(PitchBend, NoteAndBendOfASoundingRatio) {
  struct Case {
    double ratio;
    int note, bend;
  };
  const Case cases[] = {
      {1.0, 60, 8192},
      {0.9715318, 60, 6144},                      // the quarter tone of the tuning
      {std::pow(2.0, -50.0 / 1200), 60, 6144},    // exactly -50 cents
      {std::pow(2.0, 50.0 / 1200), 61, 6144},     // +50: the note above, bent down
      {2.0, 72, 8192},                            // the octave switch
      // The octave of a lowered key is additive: a quarter tone less than
      // half a semitone off the octave.
      {1 + 0.9715318, 72, 8192 + static_cast<int>(std::lround((1200 * std::log2(1.9715318) - 1200) * 8192 / 200))},
      {1.06, 61, 8192 + static_cast<int>(std::lround((1200 * std::log2(1.06) - 100) * 8192 / 200))},
      {0.94, 59, 8192 + static_cast<int>(std::lround((1200 * std::log2(0.94) + 100) * 8192 / 200))},
  };
  for (const Case& c : cases) {
    NoteBend nb = note_bend(60, c.ratio);
    EXPECT_EQ(nb.note, c.note) << c.ratio;
    EXPECT_EQ(nb.bend, c.bend) << c.ratio;
  }
  EXPECT_EQ(bend_for(60, 60, 300), 16383);  // beyond the range: clamped
  EXPECT_EQ(bend_for(60, 60, -300), 0);
}

}  // namespace
}  // namespace mk
