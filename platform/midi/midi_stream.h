// Bytes from a MIDI input into whole messages, by the MIDI wire rules:
// - a status byte (high bit set) starts a new message; a message it cuts
//   short is dropped, so `90 80 64` is no note 0 but the start of a note-off
//   that never ends;
// - data bytes (high bit clear) fill the message under way; one with no
//   message to fill continues the last channel message (running status) or,
//   when there is none, is dropped;
// - system exclusive is skipped to its end, real-time bytes (F8-FF) may come
//   anywhere and are skipped, system common messages are skipped and end
//   running status.
// A packet holds whole messages (RtMidi hands over one event at a time):
// a message left unfinished at its end is dropped; running status carries
// over to the next packet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/midi.h"

namespace mk {

class MidiStream {
 public:
  // Calls `out(const MidiMessage&)` for each whole channel message of the
  // packet, in order.
  template <typename F>
  void feed(const uint8_t* bytes, size_t n, F&& out) {
    for (size_t i = 0; i < n; ++i) {
      MidiMessage m;
      if (take(bytes[i], m)) out(m);
    }
    end_packet();
  }
  // Bytes dropped so far (cut-short messages, stray data bytes).
  long refused() const { return refused_; }

 private:
  bool take(uint8_t b, MidiMessage& m);
  void end_packet();

  uint8_t status_ = 0;  // the channel message under way or running, 0 none
  uint8_t data_[2] = {};
  int have_ = 0;        // data bytes of the message under way
  bool sysex_ = false;  // inside system exclusive
  long refused_ = 0;
};

}  // namespace mk
