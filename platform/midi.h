// MIDI: messages from MIDI controllers in, messages to synthesizers out.
//
// A message is one channel or system message of 1 to 3 bytes (running status
// resolved, system exclusive dropped). Its time is the platform clock's
// milliseconds at the moment the backend received it, the event's own
// timestamp for every latency measurement.
//
// Contract of every backend:
// - receive() moves the messages that arrived since its last call into `out`,
//   oldest first. It never blocks. Messages may arrive on another thread; a
//   backend buffers them (a bounded buffer: the oldest are kept, later ones
//   counted as dropped) until receive().
// - the arrival hook, when set, is called on the receiving thread after each
//   message is buffered, so that a frame loop can wake and take it at once.
//   It must not call into the app. Setting it is safe while messages arrive;
//   once set_on_arrival returns, the old hook is no longer called.
// - send() hands one message to every output the backend has open; it does
//   nothing while none is open.
// - every input has a number of its own (`source`), never given to another
//   input while the backend lives. When an input goes away (a controller
//   unplugged, or the MIDI system it was on gone), receive() gives, after
//   its last message, a message with `gone` set and that source: whatever
//   the input held is let go. These are never dropped.
// - bytes that break the MIDI wire rules play nothing: a status byte starts
//   a new message (one it cuts short is dropped), a data byte with no
//   message to fill is dropped (platform/midi/midi_stream.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace mk {

struct MidiMessage {
  std::array<uint8_t, 3> bytes{};
  uint8_t size = 0;
  double time_ms = 0;
  int source = 0;     // the input it came from
  bool gone = false;  // the input went away (size 0)

  uint8_t status() const { return bytes[0]; }
  int type() const { return bytes[0] & 0xF0; }     // 0x80 note off, 0x90 note on ...
  int channel() const { return bytes[0] & 0x0F; }  // 0..15 (channel 1 is 0)
};

// The message kinds the app speaks.
namespace midi {
inline constexpr int kNoteOff = 0x80;
inline constexpr int kNoteOn = 0x90;
inline constexpr int kControl = 0xB0;
inline constexpr int kProgram = 0xC0;
inline constexpr int kPitchBend = 0xE0;
inline constexpr int kBendCentre = 8192;  // 14-bit pitch bend at rest

// A message of status and one or two data bytes (data2 < 0: two bytes).
inline MidiMessage message(int status, int data1, int data2 = -1, double time_ms = 0) {
  MidiMessage m;
  m.bytes[0] = static_cast<uint8_t>(status);
  m.bytes[1] = static_cast<uint8_t>(data1 & 0x7F);
  m.size = 2;
  if (data2 >= 0) {
    m.bytes[2] = static_cast<uint8_t>(data2 & 0x7F);
    m.size = 3;
  }
  m.time_ms = time_ms;
  return m;
}
// The message that says input `source` went away.
inline MidiMessage gone(int source, double time_ms = 0) {
  MidiMessage m;
  m.source = source;
  m.gone = true;
  m.time_ms = time_ms;
  return m;
}
// Pitch bend on `channel` (0..15) with a 14-bit value.
inline MidiMessage bend(int channel, int value, double time_ms = 0) {
  return message(kPitchBend | channel, value & 0x7F, (value >> 7) & 0x7F, time_ms);
}
}  // namespace midi

class Midi {
 public:
  virtual ~Midi() = default;
  virtual void receive(std::vector<MidiMessage>& out) = 0;
  virtual void send(const MidiMessage& m) = 0;
  // Whether send() reaches an output.
  virtual bool output_open() const = 0;
  // Messages refused because the input buffer was full.
  virtual long dropped() const { return 0; }
  virtual void set_on_arrival(std::function<void()> hook) = 0;
};

}  // namespace mk
