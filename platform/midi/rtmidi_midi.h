// The real MIDI backend: the ALSA sequencer through RtMidi, or JACK through
// a client of the app's own (jack_midi.h).
//
// Everything that may wait on the MIDI system runs on a watcher thread of
// its own, never on the caller's (the frame loop): the constructor returns
// at once. The watcher
// - opens the system: settings.api, or with `automatic` the ALSA sequencer
//   when its device is there, else a JACK server when one answers (asked
//   once, without waiting). While neither is there it asks again every
//   `probe_ms`, so a JACK server started after the app is picked up;
// - connects every MIDI output port of the system (a controller, another
//   program) to the app, also ports that appear later: looked for every
//   `scan_ms`, and at once when JACK tells of a port coming or going;
// - closes the input of a port that went away and says so to receive() (a
//   `gone` message, platform/midi.h), so that the notes it held are let go.
//   When the whole system goes away (the JACK server stopped, the ALSA
//   sequencer's device gone) every input goes the same way, the output
//   closes, and the watcher looks for a system again.
// Messages are stamped with the clock in RtMidi's callback, taken apart by
// the wire rules (midi_stream.h) and buffered (bounded) until receive().
// Output: one port named "<client>:out" that synthesizers connect to; when
// it cannot be made at once (a busy ALSA sequencer), each scan tries again.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/midi.h"

class RtMidiIn;
class RtMidiOut;

namespace mk {

class JackMidiClient;

enum class MidiApi { automatic, alsa, jack };

struct RtMidiSettings {
  MidiApi api = MidiApi::automatic;
  std::string client = "maqamkeys";  // our ports' names start with it
  bool input = true;
  bool output = false;
  int scan_ms = 500;    // how often new ports are looked for
  // How often a MIDI system is looked for while none is open: asking JACK
  // costs 0.65 ms of a core each time (4 ms of waiting), too much to ask
  // twice a second for a server that may never come.
  int probe_ms = 2000;
};

class RtMidiBackend : public Midi {
 public:
  // Messages buffered between two receive() calls. A controller sends at most
  // about 1000 messages a second over a DIN cable; a frame of 16 ms holds far
  // fewer than this even from a fast USB device.
  static constexpr size_t kMaxPending = 4096;
  // Input ports opened at most: more is no controller setup but a fault.
  static constexpr size_t kMaxInputs = 64;

  // opening: the first try to open a system is under way; open: a system
  // is open (api()); off: none is (error() says why), tried again every
  // probe_ms.
  enum class State { opening, open, off };

  RtMidiBackend(const RtMidiSettings& settings, const Clock& clock);
  ~RtMidiBackend() override;
  RtMidiBackend(const RtMidiBackend&) = delete;
  RtMidiBackend& operator=(const RtMidiBackend&) = delete;

  State state() const;
  bool ok() const { return state() == State::open; }
  // The system open now (alsa or jack; automatic while none is).
  MidiApi api() const;
  // Why no system is open, "" while one is or the first try runs.
  std::string error() const;
  // Counts every change of the state, the inputs and the output, so that
  // the app can tell the user what changed.
  long changes() const;
  // Waits until changes() passes `seen` or `timeout_ms` went by; true on a
  // change.
  bool wait_change(long seen, int timeout_ms) const;

  void receive(std::vector<MidiMessage>& out) override;
  void send(const MidiMessage& m) override;
  bool output_open() const override;
  long dropped() const override { return dropped_.load(); }
  void set_on_arrival(std::function<void()> hook) override;

  // Names of the input ports connected now.
  std::vector<std::string> inputs() const;
  // Bytes refused by the wire rules so far, over all inputs.
  long refused() const { return refused_.load(); }
  // Does the watcher's work now, on this thread.
  void scan();

  // Held while a backend opens, scans or closes its JACK client. libjack
  // can crash, or hang, when clients come and go on two threads while a
  // server goes away: whatever else in the process opens or closes JACK
  // clients (a test's own) takes it too.
  static std::mutex& jack_clients_mutex();

 private:
  struct Input;
  struct Held;
  void step();
  void try_open();
  void open(MidiApi api);  // throws RtMidiError
  void open_output();      // ALSA's
  bool system_gone() const;
  // Closes everything of the open system; `why` ("" for none) goes into
  // the state off.
  void close_system(const std::string& why);
  // Closes inputs and tells receive() they are gone.
  void close_inputs(std::vector<std::unique_ptr<Input>> inputs);
  // Tells receive() that the input is gone; nothing more of it is taken.
  void let_go(Input& input);
  void scan_ports();
  void set_state(State s, const std::string& error);
  void changed();
  void wake();
  static void on_message(double delta, std::vector<unsigned char>* bytes, void* user);
  void push(Input& input, const unsigned char* b, size_t n);
  void arrived();
  void watch();

  RtMidiSettings settings_;
  const Clock& clock_;

  mutable std::mutex state_mutex_;  // state_, error_, changes_
  mutable std::condition_variable state_changed_;
  State state_ = State::opening;
  std::string error_;
  long changes_ = 0;
  std::atomic<int> open_api_{static_cast<int>(MidiApi::automatic)};

  // The watcher's own (under scan_mutex_).
  std::mutex scan_mutex_;
  std::unique_ptr<RtMidiIn> scanner_;  // ALSA's port list
  int api_ = 0;  // RtMidi::Api while a system is open
  int next_source_ = 1;
  std::vector<std::unique_ptr<Input>> kept_;  // see close_inputs()

  mutable std::mutex out_mutex_;  // out_ and jack_: the frame loop sends, the watcher opens
  std::unique_ptr<RtMidiOut> out_;        // ALSA
  std::unique_ptr<JackMidiClient> jack_;  // JACK: inputs and output

  mutable std::mutex mutex_;  // inputs_ and pending_
  std::vector<std::unique_ptr<Input>> inputs_;
  std::deque<MidiMessage> pending_;
  std::atomic<long> dropped_{0};
  std::atomic<long> refused_{0};
  std::mutex arrival_mutex_;
  std::function<void()> on_arrival_;

  std::mutex wake_mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  bool woken_ = false;
  std::thread watcher_;
};

}  // namespace mk
