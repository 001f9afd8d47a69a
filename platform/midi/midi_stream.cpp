#include "platform/midi/midi_stream.h"

namespace mk {

namespace {

// Data bytes of a channel message by its status.
int data_length(uint8_t status) { return (status & 0xE0) == 0xC0 ? 1 : 2; }

}  // namespace

bool MidiStream::take(uint8_t b, MidiMessage& m) {
  if (b >= 0xF8) return false;  // real time: anywhere, taken by nothing here
  if (b & 0x80) {
    if (have_ > 0) refused_ += have_;  // cut short by this status byte
    have_ = 0;
    if (b == 0xF7) {  // end of system exclusive
      sysex_ = false;
      status_ = 0;
      return false;
    }
    sysex_ = b == 0xF0;
    // System common messages (and exclusive) are not taken; their data
    // bytes fall on no status and are skipped.
    status_ = b < 0xF0 ? b : 0;
    return false;
  }
  if (sysex_) return false;
  if (status_ == 0) {
    ++refused_;
    return false;
  }
  data_[have_++] = b;
  if (have_ < data_length(status_)) return false;
  m.bytes[0] = status_;
  m.bytes[1] = data_[0];
  m.bytes[2] = have_ > 1 ? data_[1] : 0;
  m.size = static_cast<uint8_t>(1 + have_);
  have_ = 0;  // the status runs on
  return true;
}

void MidiStream::end_packet() {
  refused_ += have_;
  have_ = 0;
}

}  // namespace mk
