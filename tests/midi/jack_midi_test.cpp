// The real MIDI path: a JACK server with the dummy backend started by the
// test, the app's RtMidi backend on it. A test client's output, appearing
// after the app started, is connected by the app; a chord from it sounds
// those keys. The app's output, connected to the test client's input,
// delivers the MPE set-up and each note with its bend.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>

#include "midi/midi_keys.h"
#include "midi/mpe_out.h"
#include "platform/midi/rtmidi_midi.h"
#include "storage/song_file.h"
#include "tests/midi/jack_server.h"
#include "tests/support/app_fixture.h"

namespace mk::test {
namespace {

using Clock = std::chrono::steady_clock;

class JackMidi : public AppTest {
 protected:
  // Runs frames as the desktop does (MIDI before each) until `done` or the
  // real-time limit.
  template <typename F>
  bool pump(RtMidiBackend& midi, MidiKeys& keys, MpeOut* out, F done, int limit_ms = 15000) {
    auto until = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (Clock::now() < until) {
      keys.before_frame();
      keys.take(midi);
      frames(1);
      if (out) out->update(app());
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST_F(JackMidi, AChordFromALatePortSoundsAndTheNotesGoOutWithTheirBends) {
  JackServer server;
  ASSERT_TRUE(server.up()) << "jackd did not start (scripts/install-deps.sh installs jackd2)";
  start_to_main();

  RtMidiSettings rs;
  rs.api = MidiApi::jack;
  rs.output = true;
  rs.scan_ms = 50;
  RtMidiBackend midi(rs, host().clock);
  ASSERT_TRUE(midi.ok()) << midi.error();
  MidiKeys keys(app());
  MpeOut out(midi, kDefaultMidiBase);
  app().note_out = &out;

  // The controller is plugged in after the app started.
  JackPeer peer("mk-controller");
  ASSERT_TRUE(peer.ok());
  auto deadline = Clock::now() + std::chrono::seconds(15);
  while (!peer.out_connected() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(peer.out_connected()) << "the app did not connect the new port";

  // The app's output to the controller's input, then the MPE set-up.
  // The app's port (made again by the watcher if the server was busy).
  const char** ports = nullptr;
  for (deadline = Clock::now() + std::chrono::seconds(15); !ports && Clock::now() < deadline;) {
    ports = jack_get_ports(peer.client(), "maqamkeys", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
    if (!ports) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(ports && ports[0]);
  ASSERT_EQ(jack_connect(peer.client(), ports[0], peer.in_name().c_str()), 0) << ports[0];
  jack_free(ports);
  // The connection takes effect in a later cycle: a message that changes
  // nothing (the null RPN) is sent until one arrives.
  ASSERT_TRUE(pump(midi, keys, nullptr, [&] {
    midi.send(midi::message(midi::kControl, 101, 127));
    return !peer.received().empty();
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the last ones on the way
  const size_t skip = peer.received().size();
  out.start();
  OldToNewTone1(app(), 2);  // E1 a quarter tone lower

  // A chord: C1, E1, G1.
  host().sound.take_log();
  for (int note : {48, 52, 55}) peer.send({0x90, static_cast<uint8_t>(note), 100});
  ASSERT_TRUE(pump(midi, keys, &out, [&] { return app().KeySub[0] == 1 && app().KeySub[2] == 1 && app().KeySub[4] == 1; }))
      << "the chord did not arrive";
  std::vector<std::string> played;
  for (const auto& c : host().sound.take_log())
    if (c.op == "play") played.push_back(c.name);
  std::sort(played.begin(), played.end());
  EXPECT_EQ(played, (std::vector<std::string>{"Piano0", "Piano2", "Piano4"}));

  // What reached the controller: the zone, bend ranges, then each note's
  // bend before its note-on on its own channel; E1 at 6144.
  std::vector<std::vector<uint8_t>> got;
  pump(midi, keys, &out, [&] {
    got = peer.received();
    return std::count_if(got.begin(), got.end(), [](const auto& m) { return (m[0] & 0xF0) == 0x90; }) >= 3;
  });
  got.erase(got.begin(), got.begin() + static_cast<long>(std::min(skip, got.size())));
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0], (std::vector<uint8_t>{0xB0, 101, 0}));
  EXPECT_EQ(got[1], (std::vector<uint8_t>{0xB0, 100, 6}));
  EXPECT_EQ(got[2], (std::vector<uint8_t>{0xB0, 6, 15}));
  std::map<int, int> bend;
  std::map<int, int> note_channel;
  for (const auto& m : got) {
    const int type = m[0] & 0xF0, ch = m[0] & 0x0F;
    if (type == 0xE0) bend[ch] = m[1] | (m[2] << 7);
    if (type == 0x90) {
      EXPECT_EQ(note_channel.count(m[1]), 0u);
      note_channel[m[1]] = ch;
      EXPECT_EQ(bend[ch], m[1] == 52 ? 6144 : 8192) << "note " << int(m[1]);
    }
  }
  EXPECT_EQ(note_channel.size(), 3u);
  std::set<int> channels;
  for (auto& [n, ch] : note_channel) channels.insert(ch);
  EXPECT_EQ(channels.size(), 3u) << "each note on its own channel";
  EXPECT_EQ(channels.count(0), 0u) << "channel 1 is the zone's manager";

  // Released: note-offs go out.
  for (int note : {48, 52, 55}) peer.send({0x80, static_cast<uint8_t>(note), 0});
  EXPECT_TRUE(pump(midi, keys, &out, [&] {
    got = peer.received();
    return std::count_if(got.begin(), got.end(), [](const auto& m) { return (m[0] & 0xF0) == 0x80; }) >= 3;
  }));
  app().note_out = nullptr;
}

}  // namespace
}  // namespace mk::test
