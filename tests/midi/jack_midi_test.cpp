// The real MIDI path: a JACK server with the dummy backend started by the
// test, the app's RtMidi backend on it. A test client's output, appearing
// after the app started, is connected by the app; a chord from it sounds
// those keys. The app's output, connected to the test client's input,
// delivers the MPE set-up and each note with its bend. A controller
// unplugged mid-chord, or the server going away, lets its notes go; a
// server started after the app, or one that answers late, is picked up
// without the app waiting for it; malformed bytes play no note.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <set>

#include "instruments/voices.h"
#include "midi/midi_keys.h"
#include "midi/mpe_out.h"
#include "platform/midi/rtmidi_midi.h"
#include "storage/song_file.h"
#include "tests/midi/jack_server.h"
#include "tests/support/app_fixture.h"

namespace mk::test {
namespace {

using Clock = std::chrono::steady_clock;
using Received = std::vector<std::vector<uint8_t>>;

constexpr int kLimitMs = 15000;  // for anything JACK is asked to do

size_t count_type(const Received& got, int type, size_t from = 0) {
  size_t n = 0;
  for (size_t i = from; i < got.size(); ++i) n += (got[i][0] & 0xF0) == type;
  return n;
}

// tests/midi/jack_chord.cpp, run as a controller of its own.
class ChordProcess {
 public:
  ChordProcess(const char* name, std::vector<int> notes) {
    std::vector<std::string> args = {JACK_CHORD_BINARY, name};
    for (int n : notes) args.push_back(std::to_string(n));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~ChordProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool running() const { return pid_ > 0 && kill(pid_, 0) == 0; }
  // It stops its ping and sends the chord.
  void play() { kill(pid_, SIGUSR1); }

 private:
  pid_t pid_ = -1;
};

class JackMidi : public AppTest {
 protected:
  void TearDown() override {
    app().note_out = nullptr;
    AppTest::TearDown();
  }

  std::unique_ptr<RtMidiBackend> backend(bool output) {
    RtMidiSettings rs;
    rs.api = MidiApi::jack;
    rs.output = output;
    rs.scan_ms = 50;
    rs.probe_ms = 50;
    auto midi = std::make_unique<RtMidiBackend>(rs, host().clock);
    midi->set_on_arrival([this] {
      { std::lock_guard<std::mutex> lock(arrival_mutex_); ++arrivals_; }
      arrived_.notify_all();
    });
    return midi;
  }

  // Waits until the backend's state is `s` (and its output open, when asked).
  static bool wait_state(RtMidiBackend& midi, RtMidiBackend::State s, bool output = false) {
    auto until = Clock::now() + std::chrono::milliseconds(kLimitMs);
    long seen = midi.changes();
    while (!(midi.state() == s && (!output || midi.output_open()))) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      midi.wait_change(seen, static_cast<int>(left));
      seen = midi.changes();
    }
    return true;
  }

  // Runs frames as the desktop does (MIDI before each) until `done`; between
  // frames it waits for MIDI to arrive, at most a frame's time.
  template <typename F>
  bool pump(RtMidiBackend& midi, MidiKeys& keys, MpeOut* out, F done) {
    auto until = Clock::now() + std::chrono::milliseconds(kLimitMs);
    while (Clock::now() < until) {
      keys.before_frame();
      keys.take(midi);
      frames(1);
      if (out) out->update(app());
      if (done()) return true;
      std::unique_lock<std::mutex> lock(arrival_mutex_);
      const long seen = arrivals_;
      arrived_.wait_for(lock, std::chrono::milliseconds(16), [&] { return arrivals_ != seen; });
    }
    return false;
  }

  // Connects the app's output to `peer`'s input and waits until messages
  // flow; the count of messages received then.
  size_t listen(RtMidiBackend& midi, JackPeer& peer) {
    {
      std::lock_guard<std::mutex> jack(RtMidiBackend::jack_clients_mutex());
      const char** ports = jack_get_ports(peer.client(), "maqamkeys", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
      EXPECT_TRUE(ports && ports[0]);
      if (!ports || !ports[0]) return 0;
      EXPECT_EQ(jack_connect(peer.client(), ports[0], peer.in_name().c_str()), 0) << ports[0];
      jack_free(ports);
    }
    // The connection takes effect in a later cycle: a message that changes
    // nothing (the null RPN) is sent until one arrives.
    auto until = Clock::now() + std::chrono::milliseconds(kLimitMs);
    while (peer.received().empty() && Clock::now() < until) {
      midi.send(midi::message(midi::kControl, 101, 127));
      peer.wait_received([](const Received& r) { return !r.empty(); }, 20);
    }
    return settle(midi, peer);
  }

  // Sends a marker (the null RPN's other half) and waits until it arrived:
  // then everything sent before it has. The count of messages received.
  size_t settle(RtMidiBackend& midi, JackPeer& peer) {
    const size_t before = peer.received().size();
    midi.send(midi::message(midi::kControl, 100, 127));
    size_t at = 0;
    EXPECT_TRUE(peer.wait_received([&](const Received& r) {
      for (size_t i = before; i < r.size(); ++i)
        if (r[i] == std::vector<uint8_t>{0xB0, 100, 127}) {
          at = i + 1;
          return true;
        }
      return false;
    }));
    return at;
  }

  // Waits until the controller's messages reach the app (its connection
  // takes effect in a later cycle): a message the keys ignore (the null
  // RPN's other half) is sent until one arrives (a ChordProcess, null here,
  // sends it by itself).
  bool reach(RtMidiBackend& midi, JackPeer* controller) {
    if (controller && !controller->wait_out_connected()) return false;
    auto until = Clock::now() + std::chrono::milliseconds(kLimitMs);
    std::vector<MidiMessage> got;
    while (Clock::now() < until) {
      if (controller) controller->send({0xB0, 100, 127});
      std::unique_lock<std::mutex> lock(arrival_mutex_);
      const long seen = arrivals_;
      arrived_.wait_for(lock, std::chrono::milliseconds(20), [&] { return arrivals_ != seen; });
      lock.unlock();
      midi.receive(got);
      if (!got.empty()) return true;
    }
    return false;
  }

  void play(JackPeer& peer, std::initializer_list<int> notes, bool on = true) {
    for (int note : notes) peer.send({static_cast<uint8_t>(on ? 0x90 : 0x80), static_cast<uint8_t>(note), on ? uint8_t{100} : uint8_t{0}});
  }

  bool held(std::initializer_list<int> keys) {
    return std::all_of(keys.begin(), keys.end(), [&](int k) { return app().KeySub[k] == 1 && app().OldKey[k] == 1; });
  }
  bool let_go(std::initializer_list<int> keys) {
    return std::all_of(keys.begin(), keys.end(), [&](int k) { return app().KeySub[k] == 0 && app().OldKey[k] == 0; });
  }

  std::mutex arrival_mutex_;
  std::condition_variable arrived_;
  long arrivals_ = 0;
};

TEST_F(JackMidi, AChordFromALatePortSoundsAndTheNotesGoOutWithTheirBends) {
  JackServer server;
  ASSERT_TRUE(server.up()) << "jackd did not start (scripts/install-deps.sh installs jackd2)";
  start_to_main();

  auto midi = backend(true);
  ASSERT_TRUE(wait_state(*midi, RtMidiBackend::State::open, true)) << midi->error();
  MidiKeys keys(app());
  MpeOut out(*midi, kDefaultMidiBase);
  app().note_out = &out;

  // The controller is plugged in after the app started.
  JackPeer peer("mk-controller");
  ASSERT_TRUE(peer.ok());
  ASSERT_TRUE(reach(*midi, &peer)) << "the app did not connect the new port";

  // The app's output to the controller's input, then the MPE set-up.
  const size_t skip = listen(*midi, peer);
  out.start();
  OldToNewTone1(app(), 2);  // E1 a quarter tone lower

  // A chord: C1, E1, G1. The Piano rings out: its sounds end by themselves.
  for (const char* s : {"Piano0", "Piano2", "Piano4"}) host().sound.set_length(s, 300);
  host().sound.take_log();
  play(peer, {48, 52, 55});
  ASSERT_TRUE(pump(*midi, keys, &out, [&] { return held({0, 2, 4}); })) << "the chord did not arrive";
  std::vector<std::string> played;
  for (const auto& c : host().sound.take_log())
    if (c.op == "play") played.push_back(c.name);
  std::sort(played.begin(), played.end());
  EXPECT_EQ(played, (std::vector<std::string>{"Piano0", "Piano2", "Piano4"}));

  // What reached the controller: the zone, bend ranges, then each note's
  // bend before its note-on on its own channel; E1 at 6144.
  ASSERT_TRUE(peer.wait_received([&](const Received& r) { return count_type(r, 0x90, skip) >= 3; }));
  Received got = peer.received();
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

  // Released: the Piano's notes go on while their sounds ring, and end
  // when the sounds have died.
  play(peer, {48, 52, 55}, false);
  ASSERT_TRUE(pump(*midi, keys, &out, [&] { return let_go({0, 2, 4}); }));
  const size_t released = settle(*midi, peer);
  EXPECT_EQ(count_type(peer.received(), 0x80, skip), 0u) << "note-offs while the sounds ring";
  EXPECT_TRUE(pump(*midi, keys, &out, [&] { return count_type(peer.received(), 0x80, released) >= 3; }));
}

TEST_F(JackMidi, AControllerUnpluggedMidChordLetsItsNotesGo) {
  JackServer server;
  ASSERT_TRUE(server.up());
  start_to_main();
  app().snd = "Violin";  // sustained: its notes sound until released
  give_intrument(app());
  auto midi = backend(true);
  ASSERT_TRUE(wait_state(*midi, RtMidiBackend::State::open, true)) << midi->error();
  MidiKeys keys(app());
  MpeOut out(*midi, kDefaultMidiBase);
  app().note_out = &out;
  JackPeer synth("mk-synth");
  ASSERT_TRUE(synth.ok());
  const size_t skip = listen(*midi, synth);

  JackPeer controller("mk-keyboard");
  ASSERT_TRUE(reach(*midi, &controller));
  play(controller, {48, 52, 55});
  ASSERT_TRUE(pump(*midi, keys, &out, [&] { return held({0, 2, 4}); }));
  controller.close();  // unplugged
  EXPECT_TRUE(pump(*midi, keys, &out, [&] { return let_go({0, 2, 4}); })) << "the chord still sounds";
  EXPECT_TRUE(synth.wait_received([&](const Received& r) { return count_type(r, 0x80, skip) >= 3; }))
      << "MIDI out kept the notes on";
}

TEST_F(JackMidi, AServerStartedLaterIsPickedUpAndItsEndLetsTheNotesGo) {
  JackServer server(256, false);  // named, not started
  start_to_main();
  auto midi = backend(false);
  ASSERT_TRUE(wait_state(*midi, RtMidiBackend::State::off)) << "no server, so MIDI is off";
  MidiKeys keys(app());

  ASSERT_TRUE(server.start(false));
  ASSERT_TRUE(wait_state(*midi, RtMidiBackend::State::open)) << "the new server was not picked up";
  // The controller in a process of its own: the server goes away under it.
  {
    ChordProcess controller("mk-keyboard", {48, 52});
    ASSERT_TRUE(controller.running());
    ASSERT_TRUE(reach(*midi, nullptr)) << "the app did not connect the controller";
    controller.play();
    ASSERT_TRUE(pump(*midi, keys, nullptr, [&] { return held({0, 2}); }));
    server.stop();
    EXPECT_TRUE(pump(*midi, keys, nullptr, [&] { return let_go({0, 2}); })) << "the notes outlived the server";
    EXPECT_TRUE(wait_state(*midi, RtMidiBackend::State::off));
  }

  // And again, with the next server.
  ASSERT_TRUE(server.start(false));
  ASSERT_TRUE(wait_state(*midi, RtMidiBackend::State::open));
  JackPeer controller("mk-keyboard");
  ASSERT_TRUE(reach(*midi, &controller));
  play(controller, {55});
  EXPECT_TRUE(pump(*midi, keys, nullptr, [&] { return held({4}); }));
}

TEST_F(JackMidi, AStatusByteWhereTheNoteBelongsPlaysNothing) {
  JackServer server;
  ASSERT_TRUE(server.up());
  start_to_main();
  auto midi = backend(false);
  MidiKeys keys(app());
  JackPeer controller("mk-keyboard");
  ASSERT_TRUE(reach(*midi, &controller));
  host().sound.take_log();
  controller.send({0x90, 0x80, 0x64});  // note 0x80: a note-off's status, cut short
  controller.send({0x90, 50, 100});     // D1, well formed, after it
  ASSERT_TRUE(pump(*midi, keys, nullptr, [&] { return held({1}); }));
  for (const auto& c : host().sound.take_log()) EXPECT_NE(c.name, "Piano0") << "a phantom C1";
  EXPECT_EQ(app().OldKey[0], 0);
  EXPECT_GE(midi->refused(), 1);
}

TEST_F(JackMidi, StartingDoesNotWaitForAServerThatDoesNotAnswer) {
  JackServer server;
  ASSERT_TRUE(server.up());
  start_to_main();
  server.pause();  // it takes connections and answers none
  auto made = std::async(std::launch::async, [&] { return backend(false); });
  // The bound only tells a hang (a frozen server holds a client forever)
  // from a return; the backend's work waits on its own thread.
  if (made.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    server.resume();
    FAIL() << "the constructor waited for the server";
  }
  auto midi = made.get();
  EXPECT_EQ(midi->state(), RtMidiBackend::State::opening) << "the server has not answered yet";
  server.resume();
  EXPECT_TRUE(wait_state(*midi, RtMidiBackend::State::open)) << midi->error();
}

}  // namespace
}  // namespace mk::test
