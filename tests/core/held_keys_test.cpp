// Keys held from non-touch sources (the computer keyboard, MIDI): the held
// keys' own rules, and the computer keyboard driven through the scenario
// runner's `key` commands, which plays as fingers on the keys do.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "apps/scenario/scenario.h"
#include "core/keyboard.h"
#include "platform/computer_keys.h"
#include "platform/held_keys.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

// Each source has a hold of its own on a key, so key 3 stays held until both the computer keyboard
// and MIDI have let go. The result of press and release tells whether that source's own hold
// changed, and a snapshot uses up the pressed and released edges it reports.
TEST(HeldKeys, SourcesHoldAKeyEachOnTheirOwn) {
  HeldKeys keys;
  EXPECT_TRUE(keys.press(KeySource::computer_keyboard, 3));
  EXPECT_FALSE(keys.press(KeySource::computer_keyboard, 3));  // a repeat
  EXPECT_TRUE(keys.press(KeySource::midi, 3, 0.5f));
  HeldKeySnapshot s = keys.snapshot();
  EXPECT_TRUE(s[3].held && s[3].pressed);
  // The MIDI release leaves the computer keyboard's hold.
  EXPECT_TRUE(keys.release(KeySource::midi, 3));
  EXPECT_FALSE(keys.release(KeySource::midi, 3));
  s = keys.snapshot();
  EXPECT_TRUE(s[3].held);
  // The first snapshot took the pressed edge, and the MIDI release made no released edge because
  // the other source still holds the key.
  EXPECT_FALSE(s[3].pressed || s[3].released);
  // The 0.5 of the MIDI press went with its release; what counts now is the computer keyboard's
  // press, made without a velocity.
  EXPECT_FLOAT_EQ(s[3].velocity, 1);
  // MIDI holds nothing at this point, so letting go of all its keys must not reach the other
  // source's hold.
  keys.release_all(KeySource::midi);
  EXPECT_TRUE(keys.snapshot()[3].held);
  keys.release_all(KeySource::computer_keyboard);
  s = keys.snapshot();
  EXPECT_FALSE(s[3].held);
  EXPECT_TRUE(s[3].released);
  EXPECT_FALSE(keys.snapshot()[3].released);  // once
}

// A press and release that both land before a snapshot must still be seen, or a quick tap would be
// lost to code that looks once a frame. The first snapshot reports the key held and pressed, the
// second reports the release.
TEST(HeldKeys, ATapBetweenFramesIsHeldOneFrameAndBadPressesAreRefused) {
  HeldKeys keys;
  int now = 0;
  // Packs key and velocity into one number: key 7 at the clamped velocity 1 gives 7 * 10 + 2 = 72,
  // where an unclamped 3.0 would give 76.
  keys.pressed_now = [&](int k, float v) { now = k * 10 + static_cast<int>(v * 2); };
  keys.press(KeySource::midi, 7, 3.0f);  // velocity clamped to 1
  EXPECT_EQ(now, 72);
  keys.release(KeySource::midi, 7);
  HeldKeySnapshot s = keys.snapshot();
  EXPECT_TRUE(s[7].held && s[7].pressed);
  EXPECT_FLOAT_EQ(s[7].velocity, 1);
  s = keys.snapshot();
  EXPECT_TRUE(s[7].released && !s[7].held);
  // Keys run from 0 to 24, so 25 and -1 are the first values outside either end; the cast below
  // makes a source that is out of range in the same way.
  EXPECT_FALSE(keys.press(KeySource::midi, 25));
  EXPECT_FALSE(keys.press(KeySource::midi, -1));
  EXPECT_FALSE(keys.press(static_cast<KeySource>(9), 1));
}

// Uses EXPECT and not ASSERT because gtest's fatal checks return without a value and cannot stand
// in a function that returns a string. A failed script still hands back its output for the
// caller's own messages.
std::string run(const std::string& script) {
  std::ostringstream out;
  ScenarioOptions opt;  // no artwork: the keys need none
  EXPECT_EQ(run_scenario(script, opt, out), 0) << out.str();
  return out.str();
}

// Keeps the lines in output order, which lets callers pair the i-th line found with the i-th key
// they pressed.
std::vector<std::string> lines_with(const std::string& out, const std::string& part) {
  std::vector<std::string> found;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (l.find(part) != std::string::npos) found.push_back(l);
  return found;
}

// `sounds` prints the calls made since the previous `sounds`: the tests below use it several times
// in one script and still find a single play line per press.
const char* kToMain = "frames 40\ngoto main_r\nframes 2\nsounds\n";

TEST(ComputerKeys, EveryKeyOfTheMapSoundsItsOwnKey) {
  const std::vector<std::pair<const char*, int>> map = {
      {"Z", 0},  {"S", 15}, {"X", 1},  {"D", 16}, {"C", 2},  {"V", 3},  {"G", 17},
      {"B", 4},  {"H", 18}, {"N", 5},  {"J", 19}, {"M", 6},  {"Q", 7},  {"2", 20},
      {"W", 8},  {"3", 21}, {"E", 9},  {"R", 10}, {"5", 22}, {"T", 11}, {"6", 23},
      {"Y", 12}, {"7", 24}, {"U", 13}, {"I", 14}};
  std::string script = kToMain;
  // The release and the extra frame let a key go before the next is pressed. An entry adds one
  // play line and one KeySub line, so index i means the same key in the map and in both lists.
  for (const auto& [name, key] : map)
    script += std::string("key down ") + name + "\nframes 1\ndump KeySub[" +
              std::to_string(key) + "]\nsounds\nkey up " + name + "\nframes 1\n";
  const std::string out = run(script);
  const auto plays = lines_with(out, "\"op\":\"play\",\"sound\":\"Piano");
  const auto held = lines_with(out, "KeySub[");
  ASSERT_EQ(plays.size(), map.size()) << out;
  ASSERT_EQ(held.size(), map.size()) << out;
  for (size_t i = 0; i < map.size(); ++i) {
    // The closing quote is part of the search, or Piano1 would also match Piano15.
    const std::string sound = "\"sound\":\"Piano" + std::to_string(map[i].second) + "\"";
    EXPECT_NE(plays[i].find(sound), std::string::npos) << map[i].first << ": " << plays[i];
    // Matches the end of the dumped line, as in KeySub[15]":1}, so the value must be exactly 1.
    EXPECT_NE(held[i].find("\":1}"), std::string::npos) << map[i].first << ": " << held[i];
    EXPECT_EQ(computer_key_index(map[i].first), map[i].second);
  }
  // Lower case finds the same key, and a letter without a place in the map gives -1.
  EXPECT_EQ(computer_key_index("z"), 0);
  EXPECT_EQ(computer_key_index("A"), -1);
}

// Five presses arrive before a single frame runs. Z and C are then pressed again while still down,
// so the count must stay at five over the next five frames.
TEST(ComputerKeys, AChordOfFiveSoundsInOneFrameAndARepeatStartsNothing) {
  const std::string out = run(std::string(kToMain) +
                              "key down Z\nkey down C\nkey down B\nkey down Q\nkey down E\n"
                              "frames 1\nsounds\n"
                              "key down Z\nkey down C\nframes 5\nsounds\n");
  const auto plays = lines_with(out, "\"op\":\"play\",\"sound\":\"Piano");
  ASSERT_EQ(plays.size(), 5u) << out;
  // Takes the first play line from its time field to the end; finding that same tail in the other
  // lines shows that the chord started at one moment.
  const std::string time = plays[0].substr(plays[0].find("\"time\""));
  for (const auto& p : plays) EXPECT_NE(p.find(time), std::string::npos) << p;
}

// With ToneType 1 the release does not cut the sound: it sends a gain of 0 with a fade equal to
// sadaa, here 700. X is key 1, hence Piano1 and OldKey[1].
TEST(ComputerKeys, AReleaseFadesASustainedInstrumentOverTheReleaseTime) {
  const std::string out = run(std::string(kToMain) +
                              "set ToneType 1\nset sadaa 700\n"
                              "key down X\nframes 10\nsounds\nkey up X\nframes 1\nsounds\n"
                              "dump OldKey[1]\n");
  EXPECT_NE(out.find("{\"op\":\"gain\",\"sound\":\"Piano1\",\"loop\":false,\"gain\":0,\"fade\":700"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("{\"OldKey[1]\":0}"), std::string::npos) << out;
}

TEST(ComputerKeys, ARecordingFromTheComputerKeyboardIsTheSameAsFromTouches) {
  // Record C1 held 30 frames, then E1: once with fingers, once with keys.
  auto session = [](const std::string& c1_down, const std::string& c1_up,
                    const std::string& e1_down, const std::string& e1_up) {
    // The touch at 750,360 comes before and after the notes to bracket the recording. The four
    // inserted lines are the sole difference between the two sessions, so a mismatch in the
    // results comes from the input source.
    return std::string(kToMain) +
           "touch 0 down 750 360\nframes 1\ntouch 0 up\nframes 1\nwait 1000\n" + c1_down +
           "\nframes 30\n" + c1_up + "\nframes 30\n" + e1_down + "\nframes 30\n" + e1_up +
           "\nframes 20\ntouch 0 down 750 360\nframes 1\ntouch 0 up\nframes 1\n"
           "dump counttime MaxRow PlayArray[0] PlayArray[2]\nsounds\n"
           // Play it back.
           "touch 0 down 540 360\nframes 1\ntouch 0 up\nframes 200\nsounds\n";
  };
  // Keys lie 85 apart starting from x = 44, so x = 214 is 44 + 2 * 85, key 2. Z and C are keys 0
  // and 2, the same pair.
  const std::string by_touch =
      run(session("touch 1 down 44 650", "touch 1 up", "touch 1 down 214 650", "touch 1 up"));
  const std::string by_key = run(session("key down Z", "key up Z", "key down C", "key up C"));
  const auto grid_touch = lines_with(by_touch, "PlayArray");
  const auto grid_key = lines_with(by_key, "PlayArray");
  ASSERT_EQ(grid_touch.size(), 1u) << by_touch;
  // Two notes were recorded, so the comparison below cannot pass on two empty recordings.
  EXPECT_NE(grid_touch[0].find("\"counttime\":2"), std::string::npos) << grid_touch[0];
  EXPECT_EQ(grid_key, grid_touch);
  // Covers the live notes and the ones played back, since both are printed into the same output.
  EXPECT_EQ(lines_with(by_key, "\"op\":\"play\",\"sound\":\"Piano"),
            lines_with(by_touch, "\"op\":\"play\",\"sound\":\"Piano"));
}

// The latency fast path: a press that arrives between frames starts its
// sounds at once; the frame step finds the key sounding and does the rest.
class PlayOnArrival : public test::AppTest {
 protected:
  // Taking the log after the main screen is reached drops the calls made on the way there, so
  // plays() counts from the start of the test.
  void SetUp() override {
    start_to_main();
    app().play_on_arrival = true;
    host().sound.take_log();
  }
  // Reads the log without emptying it: the count is a running total, and an unchanged number after
  // a frame means that nothing was started again.
  int plays(const std::string& name) {
    int n = 0;
    for (const auto& c : host().sound.log()) n += c.op == "play" && c.name == name;
    return n;
  }
};

TEST_F(PlayOnArrival, TheNoteStartsOnArrivalAndTheStepDoesTheRest) {
  // Recording is switched on through the fields, so the frame step has a note to record as well as
  // a key to mark.
  app().record = 1;
  app().starttime = app().now();
  host().input.keys.press(KeySource::midi, 2, 0.5f);
  EXPECT_EQ(plays("Piano2"), 1);  // before any frame
  // The velocity scales the volume at once: 0.5 * S_vol, before a frame has run.
  EXPECT_DOUBLE_EQ(host().sound.gain(app().InstroName[2]), 0.5 * app().S_vol);
  // Arrival starts the sound and leaves the key unmarked. OldKey, snd_ and counttime are the frame
  // step's work, checked after the frame below.
  EXPECT_EQ(app().OldKey[2], 0);
  frames(1);
  EXPECT_EQ(plays("Piano2"), 1);  // not started twice
  EXPECT_EQ(app().KeySub[2], 1);
  EXPECT_EQ(app().OldKey[2], 1);
  EXPECT_EQ(app().snd_, app().InstroName[2]);
  EXPECT_EQ(app().counttime, 1);
  // A touch goes the same way.
  down(0, 44, 650);
  EXPECT_EQ(plays("Piano0"), 1);
  frames(1);
  EXPECT_EQ(plays("Piano0"), 1);
  EXPECT_EQ(app().OldKey[0], 1);
  EXPECT_EQ(app().counttime, 2);
}

// Checks three cases where a press must not start a sound by itself: the option is off, the key
// already sounds, or a screen change is pending.
TEST_F(PlayOnArrival, OffByDefaultAndNeverWhereTheStepWouldNotMarkTheKey) {
  app().play_on_arrival = false;
  host().input.keys.press(KeySource::computer_keyboard, 4);
  EXPECT_EQ(plays("Piano4"), 0);
  frames(1);
  EXPECT_EQ(plays("Piano4"), 1);  // in its frame, as a touch
  // A key already sounding from a touch is not restarted.
  app().play_on_arrival = true;
  // x = 44 + 85 * 4 = 384 is key 4, still down from the keyboard press above, so the total stays
  // at 1.
  down(0, 44 + 85 * 4, 650);
  EXPECT_EQ(plays("Piano4"), 1);
  // The screen is about to change: nothing starts early.
  app().goto_screen(screens::tone);
  host().input.keys.press(KeySource::computer_keyboard, 6);
  EXPECT_EQ(plays("Piano6"), 0);
}

// A note started on arrival sounds at once at the pitch its frame step would
// give it: the octave, the bend as the control holds it, a lowered key.
TEST_F(PlayOnArrival, TheNoteStartsAtThePitchOfItsFrame) {
  struct Case {
    const char* name;
    int octave;
    double wheel;
    bool lowered;
  };
  // A keytone of 0.9715318 is 2^(-1/24), a quarter tone down. The cases combine it with the octave
  // and both directions of the wheel, and end with everything at rest.
  for (const Case& c : {Case{"octave, lowered C", 1, 0, true}, Case{"bend up", 0, 0.5, false},
                        Case{"octave and bend down, lowered", 1, -1, true}, Case{"at rest", 0, 0, false}}) {
    SCOPED_TRACE(c.name);
    app().ooktafval = c.octave;
    app().bend_wheel = c.wheel;
    app().keytone[0] = c.lowered ? 0.9715318 : 1;
    frames(10);  // the bend control takes the wheel's place
    // Plays key 0 once and returns the pitch of its play call and the pitch after its frame. On
    // arrival the log is read before a frame runs, so a start that waited for the frame would
    // leave -1. Both ways run one frame before the second pitch is read, which keeps the two
    // comparable.
    auto started_at = [&](bool on_arrival) {
      app().play_on_arrival = on_arrival;
      host().sound.take_log();
      down(0, 44, 650);
      if (!on_arrival) frames(1);
      double pitch = -1;
      for (const auto& call : host().sound.log())
        if (call.op == "play" && call.name == "Piano0") pitch = call.pitch;
      if (on_arrival) frames(1);
      const double in_frame = host().sound.pitch(app().InstroName[0]);
      // Lets the key go and settle, or the second run would find it already down.
      up(0);
      frames(2);
      return std::pair{pitch, in_frame};
    };
    // The run without arrival is the reference that the early start has to match.
    const auto [framed_play, framed] = started_at(false);
    const auto [arrived_play, arrived] = started_at(true);
    EXPECT_DOUBLE_EQ(arrived_play, framed);  // starts where the frame puts it
    EXPECT_DOUBLE_EQ(arrived, framed);
    // Holds for the first case alone and pins an absolute value, 2 * 0.9715318 = 1.9430636, so the
    // two ways cannot agree on a wrong pitch.
    if (c.octave == 1 && c.wheel == 0) {
      EXPECT_DOUBLE_EQ(arrived_play, 2 * 0.9715318);
    }
  }
}

// The scenario runner's notes on arrival.
TEST(PlayOnArrivalScenario, ArrivalOnStartsTheNoteBeforeTheFrame) {
  // No frame runs between the touch and the last `sounds`, so a play line there was started on
  // arrival; octave 1 shows in it as pitch 2. The script ends with a bad argument on purpose,
  // which makes the runner return 2 after printing the earlier output.
  const std::string script(
      "frames 200\ngoto main_r\nframes 3\nset ooktafval 1\nframes 2\nsounds\narrival on\n"
      "touch 0 down 44 650\nsounds\narrival maybe\n");
  std::ostringstream out;
  ScenarioOptions opt;
  EXPECT_EQ(run_scenario(script, opt, out), 2);
  const std::string text = out.str();
  EXPECT_NE(text.find("\"op\":\"play\",\"sound\":\"Piano0\",\"loop\":false,\"gain\":1,\"fade\":0,\"pitch\":2"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("arrival needs on or off"), std::string::npos) << text;
}

}  // namespace
}  // namespace mk
