// Standard MIDI Files: tracks of timed events written as a format 0 or 1
// file. Events of one track at the same tick keep the order they were added
// in, so a pitch bend added before its note-on is sent before it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/midi.h"

namespace mk {

namespace smf {
inline constexpr int kText = 0x01;
inline constexpr int kTrackName = 0x03;
inline constexpr int kMarker = 0x06;
inline constexpr int kTempo = 0x51;
inline constexpr int kTimeSignature = 0x58;
inline constexpr int kEndOfTrack = 0x2F;
// Longest text of a meta event written; longer texts are cut (on a UTF-8
// character boundary).
inline constexpr size_t kMaxText = 1024;
}  // namespace smf

class MidiTrack {
 public:
  void channel(uint32_t tick, const MidiMessage& m);
  void meta(uint32_t tick, int type, std::string_view data);
  void text(uint32_t tick, int type, std::string_view text);
  void tempo(uint32_t tick, uint32_t microseconds_per_quarter);

  struct Event {
    uint32_t tick;
    std::vector<uint8_t> bytes;  // a channel message, or FF type length data
  };
  // The events in tick order (stable).
  std::vector<Event> sorted() const;

 private:
  std::vector<Event> events_;
};

// The file's bytes: header (format, track count, ticks per quarter note)
// and one MTrk chunk per track, each ended by an end-of-track event.
std::string midi_file_bytes(int format, int ticks_per_quarter, const std::vector<MidiTrack>& tracks);

// Writes the file whole or not at all.
bool save_midi_file(const std::filesystem::path& path, int format, int ticks_per_quarter,
                    const std::vector<MidiTrack>& tracks);

}  // namespace mk
