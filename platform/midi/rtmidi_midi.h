// The real MIDI backend: RtMidi on the ALSA sequencer or on JACK.
//
// The system: settings.api, or with `automatic` the ALSA sequencer when it
// can be reached, else JACK.
// Input: every MIDI output port of the system (a controller, another
// program) is connected to the app, also ports that appear while the app
// runs: a watcher thread looks for new ports every `scan_ms`, off the frame
// loop. Messages are stamped with the clock in RtMidi's callback and
// buffered (bounded) until receive().
// Output: one port named "<client>:out" that synthesizers connect to; when
// it cannot be made at once (a busy JACK server), each scan tries again.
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

enum class MidiApi { automatic, alsa, jack };

struct RtMidiSettings {
  MidiApi api = MidiApi::automatic;
  std::string client = "maqamkeys";  // our ports' names start with it
  bool input = true;
  bool output = false;
  int scan_ms = 500;                 // how often new input ports are looked for
};

class RtMidiBackend : public Midi {
 public:
  // Messages buffered between two receive() calls. A controller sends at most
  // about 1000 messages a second over a DIN cable; a frame of 16 ms holds far
  // fewer than this even from a fast USB device.
  static constexpr size_t kMaxPending = 4096;
  // Input ports opened at most: more is no controller setup but a fault.
  static constexpr size_t kMaxInputs = 64;

  RtMidiBackend(const RtMidiSettings& settings, const Clock& clock);
  ~RtMidiBackend() override;
  RtMidiBackend(const RtMidiBackend&) = delete;
  RtMidiBackend& operator=(const RtMidiBackend&) = delete;

  // False with a message when the MIDI system could not be reached at all.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  void receive(std::vector<MidiMessage>& out) override;
  void send(const MidiMessage& m) override;
  bool output_open() const override;
  long dropped() const override { return dropped_.load(); }
  void set_on_arrival(std::function<void()> hook) override;

  // Names of the input ports connected so far.
  std::vector<std::string> inputs() const;
  // Looks for new ports now (the watcher does it every scan_ms).
  void scan();

 private:
  struct Input;
  void open(MidiApi api);  // throws RtMidiError
  void open_output();
  static void on_message(double delta, std::vector<unsigned char>* bytes, void* user);
  void push(const unsigned char* b, size_t n);
  void watch();

  RtMidiSettings settings_;
  const Clock& clock_;
  std::string error_;
  std::unique_ptr<RtMidiIn> scanner_;
  int api_ = 0;  // RtMidi::Api once opened
  mutable std::mutex out_mutex_;  // out_: the frame loop sends, the watcher opens
  std::unique_ptr<RtMidiOut> out_;

  mutable std::mutex mutex_;  // inputs_ and pending_
  std::vector<std::unique_ptr<Input>> inputs_;
  std::deque<MidiMessage> pending_;
  std::atomic<long> dropped_{0};
  std::mutex arrival_mutex_;
  std::function<void()> on_arrival_;

  std::mutex scan_mutex_;     // one scan at a time
  std::mutex wake_mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  std::thread watcher_;
};

}  // namespace mk
