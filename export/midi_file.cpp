/*
 * Turns timed MIDI events into the bytes of a Standard MIDI File. A MidiTrack gathers events in
 * whatever tick order they come, text and tempo going through meta. midi_file_bytes then sorts
 * each track, turns absolute ticks into gaps and wraps the result in an MTrk chunk, and
 * save_midi_file writes the whole to disk.
 */
#include "export/midi_file.h"

#include <algorithm>

#include "platform/storage.h"
#include "text/utf8.h"

namespace mk {

namespace {

void put_u32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put_u16(std::string& s, uint32_t v) {
  s += static_cast<char>((v >> 8) & 0xFF);
  s += static_cast<char>(v & 0xFF);
}
// Seven bits a byte, high group first, with the top bit set on all but the last: 200 becomes 81 48
// in hex. The mask keeps 28 bits, so four bytes are enough.
void put_varlen(std::string& s, uint32_t v) {
  v &= 0x0FFFFFFF;
  char buf[4];
  int n = 0;
  buf[n++] = static_cast<char>(v & 0x7F);
  while (v >>= 7) buf[n++] = static_cast<char>((v & 0x7F) | 0x80);
  while (n > 0) s += buf[--n];
}

}  // namespace

void MidiTrack::channel(uint32_t tick, const MidiMessage& m) {
  // An empty message would leave a time gap in the track with no event after it.
  if (m.size == 0) return;
  events_.push_back({tick, std::vector<uint8_t>(m.bytes.begin(), m.bytes.begin() + m.size)});
}

void MidiTrack::meta(uint32_t tick, int type, std::string_view data) {
  std::string len;
  put_varlen(len, static_cast<uint32_t>(data.size()));
  Event e{tick, {0xFF, static_cast<uint8_t>(type)}};
  e.bytes.insert(e.bytes.end(), len.begin(), len.end());
  e.bytes.insert(e.bytes.end(), data.begin(), data.end());
  events_.push_back(std::move(e));
}

void MidiTrack::text(uint32_t tick, int type, std::string_view text) { meta(tick, type, utf8_prefix(text, smf::kMaxText)); }

void MidiTrack::tempo(uint32_t tick, uint32_t us) {
  const char d[3] = {static_cast<char>((us >> 16) & 0xFF), static_cast<char>((us >> 8) & 0xFF),
                     static_cast<char>(us & 0xFF)};
  // The length is explicit because a tempo byte can be zero and d has no terminator.
  meta(tick, smf::kTempo, std::string_view(d, 3));
}

std::vector<MidiTrack::Event> MidiTrack::sorted() const {
  std::vector<Event> e = events_;
  std::stable_sort(e.begin(), e.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
  return e;
}

std::string midi_file_bytes(int format, int ticks_per_quarter, const std::vector<MidiTrack>& tracks) {
  std::string out = "MThd";
  put_u32(out, 6);
  put_u16(out, static_cast<uint32_t>(format));
  put_u16(out, static_cast<uint32_t>(tracks.size()));
  put_u16(out, static_cast<uint32_t>(ticks_per_quarter) & 0x7FFF);
  for (const MidiTrack& t : tracks) {
    std::string body;
    uint32_t last = 0;
    for (const auto& e : t.sorted()) {
      // Sorted ticks never fall, so this unsigned difference cannot wrap.
      put_varlen(body, e.tick - last);
      last = e.tick;
      body.append(e.bytes.begin(), e.bytes.end());
    }
    put_varlen(body, 0);
    body += "\xFF\x2F";
    // The event's zero length is added as a char, since appending a C string stops at its
    // terminator.
    body += '\0';
    out += "MTrk";
    put_u32(out, static_cast<uint32_t>(body.size()));
    out += body;
  }
  return out;
}

bool save_midi_file(const std::filesystem::path& path, int format, int ticks_per_quarter,
                    const std::vector<MidiTrack>& tracks) {
  return write_file_atomic(path, midi_file_bytes(format, ticks_per_quarter, tracks));
}

}  // namespace mk
