// MIDI on JACK through one client of the app's own (libjack directly, not
// RtMidi: RtMidi gives each input a client of its own and unregisters a port
// while its process callback may still read it, which crashes libjack now
// and then when a controller goes away).
//
// The client has up to kMaxInputs input ports ("in 1", "in 2" ...), made as
// controllers come and kept for the next ones, and with `output` one port
// "out". A controller's output port is connected to a free input port; its
// messages reach `on_message` on JACK's process thread, each with the `user`
// given for that input. Sending goes through a lock-free buffer read in the
// process cycle. The client tells when ports come or go and when its server
// goes away (on JACK's threads; the hooks must be quick and must not call
// into the client).
//
// One thread at a time calls the rest (the backend's watcher).
#pragma once

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mk {

class JackMidiClient {
 public:
  static constexpr int kMaxInputs = 64;
  // Bytes of messages waiting to go out: a chord of 15 notes with their
  // bends is under 100 bytes; a cycle is a few milliseconds.
  static constexpr size_t kOutputBuffer = 16384;

  struct Hooks {
    std::function<void(void* user, const uint8_t* bytes, size_t n)> on_message;
    std::function<void()> on_ports;     // a port came or went
    std::function<void()> on_shutdown;  // the server went away
  };

  // Opens the client `name` when a server runs (asked once: a server that
  // is not there is not waited for, nor started); null with the reason in
  // `error` otherwise.
  static std::unique_ptr<JackMidiClient> open(const std::string& name, bool output, Hooks hooks,
                                              std::string& error);
  ~JackMidiClient();
  JackMidiClient(const JackMidiClient&) = delete;
  JackMidiClient& operator=(const JackMidiClient&) = delete;

  // Whether the server went away (then everything here does nothing).
  bool gone() const { return gone_.load(); }
  // The MIDI output ports of the other clients (the controllers).
  std::vector<std::string> sources() const;
  // Connects source port `name` to a free input port whose messages carry
  // `user`; the input's number, or -1.
  int connect(const std::string& name, void* user);
  // Input `input` takes no more messages; once this returns, no process
  // cycle uses its `user` any more (false when that could not be made sure
  // of in time: a frozen server; `user` must then stay valid).
  bool release(int input);
  // Queues a message for the next cycle; false when the buffer is full.
  bool send(const uint8_t* bytes, size_t n);
  bool has_output() const { return out_ != nullptr; }

 private:
  JackMidiClient() = default;
  static int process(uint32_t frames, void* self);
  bool wait_cycles(int n, int timeout_ms) const;

  struct Input {
    jack_port_t* port = nullptr;
    std::atomic<void*> user{nullptr};
    std::string source;  // connected from, "" while free
  };

  jack_client_t* client_ = nullptr;
  std::string own_prefix_;  // "<our client's name>:"
  Hooks hooks_;
  std::unique_ptr<Input[]> inputs_{new Input[kMaxInputs]};
  std::atomic<int> input_count_{0};  // ports made so far
  jack_port_t* out_ = nullptr;
  jack_ringbuffer_t* outbox_ = nullptr;
  std::atomic<bool> gone_{false};
  std::atomic<bool> active_{false};
  std::atomic<uint64_t> cycles_{0};
};

}  // namespace mk
