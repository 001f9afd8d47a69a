// MIDI bytes and inputs: the wire rules take malformed bytes apart without
// a phantom note; each input keeps its own notes, pedal and wheel, and an
// input that goes away lets go of them and only of them.
#include <gtest/gtest.h>

#include <vector>

#include "midi/midi_keys.h"
#include "platform/headless/midi.h"
#include "platform/midi/midi_stream.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> parse(MidiStream& s, const Bytes& packet) {
  std::vector<Bytes> out;
  s.feed(packet.data(), packet.size(), [&](const MidiMessage& m) { out.emplace_back(m.bytes.begin(), m.bytes.begin() + m.size); });
  return out;
}

TEST(MidiStream, WireRules) {
  struct Case {
    const char* name;
    std::vector<Bytes> packets;
    std::vector<Bytes> want;
    long refused;
  };
  const Case cases[] = {
      {"a note-on", {{0x90, 60, 100}}, {{0x90, 60, 100}}, 0},
      {"a status byte where the note belongs starts a message that never ends",
       {{0x90, 0x80, 0x64}}, {}, 1},
      {"a status byte cuts a message short; the new one is whole", {{0x90, 60, 0x80, 61, 0}}, {{0x80, 61, 0}}, 1},
      {"running status: data bytes go on with the last channel message", {{0x90, 60, 100, 62, 100}, {64, 0}},
       {{0x90, 60, 100}, {0x90, 62, 100}, {0x90, 64, 0}}, 0},
      {"data bytes before any status are dropped", {{60, 100}}, {}, 2},
      {"a program change has one data byte", {{0xC3, 5, 7}}, {{0xC3, 5}, {0xC3, 7}}, 0},
      {"real-time bytes anywhere are skipped", {{0x90, 0xF8, 60, 0xFE, 100}}, {{0x90, 60, 100}}, 0},
      {"system exclusive is skipped to its end, and ends running status",
       {{0x90, 60, 100, 0xF0, 1, 2, 3, 0xF7, 61, 100}}, {{0x90, 60, 100}}, 2},
      {"system common messages are skipped", {{0xF2, 1, 2, 0xB0, 64, 127}}, {{0xB0, 64, 127}}, 2},
      {"a message left unfinished at a packet's end is dropped", {{0x90, 60}, {0xE0, 0, 64}}, {{0xE0, 0, 64}}, 1},
  };
  for (const Case& c : cases) {
    MidiStream s;
    std::vector<Bytes> got;
    for (const Bytes& p : c.packets)
      for (Bytes& m : parse(s, p)) got.push_back(std::move(m));
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(s.refused(), c.refused) << c.name;
  }
}

class MidiInputs : public test::AppTest {
 protected:
  MidiMessage from(int source, int status, int d1, int d2) {
    MidiMessage m = midi::message(status, d1, d2);
    m.source = source;
    return m;
  }
  // Frames as the desktop runs them, MIDI's step before each.
  void step(MidiKeys& keys, int n = 1) {
    for (int i = 0; i < n; ++i) {
      keys.before_frame();
      frames(1);
    }
  }
};

TEST_F(MidiInputs, AnInputThatGoesAwayLetsGoOfWhatItHeldAndNothingElse) {
  start_to_main();
  MidiKeys keys(app());
  // Input 1 holds C1 and, under its pedal, a released E1, and bends; input
  // 2 holds G1 and also C1.
  keys.apply(from(1, 0x90, 48, 100));
  keys.apply(from(1, 0xB0, 64, 127));
  keys.apply(from(1, 0x90, 52, 100));
  keys.apply(from(1, 0x80, 52, 0));
  keys.apply(from(1, 0xE0, 0, 127));
  keys.apply(from(2, 0x90, 55, 100));
  step(keys);
  keys.apply(from(2, 0x90, 48, 100));  // struck again: a new strike of C1
  step(keys, 3);
  EXPECT_EQ(app().OldKey[0] + app().OldKey[2] + app().OldKey[4], 3);
  EXPECT_TRUE(keys.pedal());
  EXPECT_GT(app().bend_wheel, 0.9);

  keys.apply(midi::gone(1));
  step(keys);
  EXPECT_EQ(app().OldKey[2], 0) << "the pedal went with its input";
  EXPECT_EQ(app().OldKey[0], 1) << "input 2 still holds C1";
  EXPECT_EQ(app().OldKey[4], 1);
  EXPECT_FALSE(keys.pedal());
  EXPECT_EQ(app().bend_wheel, 0) << "the wheel springs back";

  keys.apply(midi::gone(2));
  step(keys);
  EXPECT_EQ(app().OldKey[0] + app().OldKey[4], 0);
}

TEST_F(MidiInputs, ADataByteWithTheHighBitPlaysNothing) {
  start_to_main();
  MidiKeys keys(app());
  MidiMessage m = midi::message(0x90, 0, 100);
  m.bytes[1] = 0x80;  // as a backend without the wire rules would hand it over
  keys.apply(m);
  m = midi::message(0x90, 60, 0);
  m.bytes[2] = 0xC4;
  keys.apply(m);
  step(keys);
  for (int k = 0; k < kKeys; ++k) EXPECT_EQ(app().OldKey[k], 0) << k;
}

}  // namespace
}  // namespace mk
