/*
 * Turns MIDI messages into presses, releases and bends for the app's keys. take passes each
 * received message to apply, which keeps for every port the key each channel and note holds, and
 * its pedal. Several notes can hold one key, so holders_ counts them and let_go releases the key
 * with the last. A key struck again too soon waits in restrikes_ until before_frame, to be called
 * once a frame, presses it.
 */
#include "midi/midi_keys.h"

#include <algorithm>

#include "platform/held_keys.h"
#include "tuning/tuning.h"

namespace mk {

namespace {

constexpr int kSustainPedal = 64;
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;
// A pedal reads as down from this value on (the usual half-way point).
constexpr int kPedalDown = 64;

}  // namespace

// Flags count from 1 and semitones from 0, the same shift midi_note_key makes in the other
// direction. A key without a flag gives -1.
int key_semitone_of(int key) {
  int flag = flag_of_key(key);
  return flag < 0 ? -1 : flag - 1;
}

// Folds notes outside the two octaves above base back in by whole octaves. With base 48, note 40
// is -8 and becomes 4, note 80 is 32 and becomes 20, and note 72 stays at 24, the top.
int midi_note_key(int note, int base) {
  if (note < 0 || note > 127) return -1;
  int s = note - base;
  while (s < 0) s += 12;
  while (s > 24) s -= 12;
  return key_of_flag(s + 1);
}

MidiKeys::MidiKeys(App& app, int base) : app_(app), base_(kDefaultMidiBase) {
  set_base(base);
  released_at_.fill(-1);
}

// Finds the source's port or makes one with no note held (-1). Returns null for a new source once
// kMaxPorts are in use, and apply then drops the message.
MidiKeys::Port* MidiKeys::port(int source) {
  for (auto& p : ports_)
    if (p->source == source) return p.get();
  if (ports_.size() >= kMaxPorts) return nullptr;
  auto p = std::make_unique<Port>();
  p->source = source;
  for (auto& ch : p->key) ch.fill(-1);
  ports_.push_back(std::move(p));
  return ports_.back().get();
}

bool MidiKeys::pedal() const {
  return std::any_of(ports_.begin(), ports_.end(), [](const auto& p) { return p->pedal; });
}

// Notes already held keep the key stored at their note-on, so their release still finds it after
// the base moves.
void MidiKeys::set_base(int base) { base_ = std::clamp(base, 0, kMaxMidiBase); }

void MidiKeys::take(Midi& midi) {
  inbox_.clear();
  midi.receive(inbox_);
  for (const MidiMessage& m : inbox_) apply(m);
}

void MidiKeys::apply(const MidiMessage& m) {
  if (m.gone) {
    unplug(m.source);
    return;
  }
  if (m.size < 2 || !(m.bytes[0] & 0x80)) return;
  // A data byte with the high bit is a status byte out of place: no note.
  if ((m.bytes[1] & 0x80) || (m.size > 2 && (m.bytes[2] & 0x80))) return;
  const int ch = m.channel();
  const int d1 = m.bytes[1];
  const int d2 = m.size > 2 ? m.bytes[2] : 0;
  const int type = m.type();
  // Tested before port() is called, so that other message types do not use up a port.
  if (type != midi::kNoteOn && type != midi::kNoteOff && type != midi::kControl && type != midi::kPitchBend) return;
  Port* p = port(m.source);
  if (!p) return;
  switch (type) {
    case midi::kNoteOn:
      if (m.size < 3) return;
      // In MIDI a note-on with velocity 0 means note-off.
      if (d2 == 0) note_off(*p, ch, d1);
      else note_on(*p, ch, d1, d2);
      break;
    case midi::kNoteOff:
      note_off(*p, ch, d1);
      break;
    case midi::kControl:
      if (m.size < 3) return;
      if (d1 == kSustainPedal) {
        bool down = d2 >= kPedalDown;
        if (p->pedal && !down) pedal_up(*p);
        p->pedal = down;
      } else if (d1 == kAllNotesOff || d1 == kAllSoundOff) {
        // This empties ports_, so p points to nothing afterwards and must not be used. It ends the
        // notes of all controllers, not just the sender's.
        all_off();
      }
      break;
    case midi::kPitchBend: {
      if (m.size < 3) return;
      // Two 7-bit halves, low one first, make 0..16383. The two divisors below let both ends reach
      // exactly -1 and 1, as there is one step more below the centre than above it.
      const int v = d1 | (d2 << 7);
      const int off = v - midi::kBendCentre;
      app_.bend_wheel = off < 0 ? off / 8192.0 : off / 8191.0;
      wheel_source_ = m.source;
      break;
    }
    default:
      break;
  }
}

void MidiKeys::note_on(Port& p, int ch, int note, int velocity) {
  const int k = midi_note_key(note, base_);
  if (k < 0) return;
  int8_t& held = p.key[static_cast<size_t>(ch)][static_cast<size_t>(note)];
  const float v = static_cast<float>(velocity) / 127.0f;
  if (held >= 0) {
    // The same note again (under the pedal, or without its note-off).
    p.sustained[static_cast<size_t>(ch)][static_cast<size_t>(note)] = false;
    if (held != k) let_go(p, ch, note);
  }
  // held refers to the slot itself, so it is -1 here also when let_go has just emptied it after a
  // change of base. A note that kept its key is not counted twice.
  if (held < 0) {
    held = static_cast<int8_t>(k);
    ++holders_[static_cast<size_t>(k)];
  }
  HeldKeys& keys = app_.pf.input.keys;
  if (keys.holds(KeySource::midi, k)) {
    // Struck again while it sounds: released now, pressed again once a
    // frame has seen the release, as a finger lifted and put down again.
    keys.release(KeySource::midi, k);
    restrikes_.push_back({k, v, frames_});
  } else if (released_at_[static_cast<size_t>(k)] == frames_) {
    // Let go since the last frame: a press now would hide the release.
    restrikes_.push_back({k, v, frames_});
  } else {
    keys.press(KeySource::midi, k, v);
  }
}

void MidiKeys::before_frame() {
  ++frames_;
  for (auto it = restrikes_.begin(); it != restrikes_.end();) {
    // Queued before the last frame: that frame took the release.
    if (it->queued < frames_ - 1) {
      if (holders_[static_cast<size_t>(it->key)] > 0) app_.pf.input.keys.press(KeySource::midi, it->key, it->velocity);
      it = restrikes_.erase(it);
    } else {
      ++it;
    }
  }
}

void MidiKeys::note_off(Port& p, int ch, int note) {
  if (note < 0 || note > 127) return;
  if (p.key[static_cast<size_t>(ch)][static_cast<size_t>(note)] < 0) return;
  // Under the pedal the note keeps its slot and its place in holders_; pedal_up lets it go later.
  if (p.pedal) {
    p.sustained[static_cast<size_t>(ch)][static_cast<size_t>(note)] = true;
    return;
  }
  let_go(p, ch, note);
}

// With two notes folded onto one key, the first call takes the count from 2 to 1 and the key
// sounds on; the second releases it and records the frame for note_on. The slot is emptied last
// because k is the index until then.
void MidiKeys::let_go(Port& p, int ch, int note) {
  int8_t& k = p.key[static_cast<size_t>(ch)][static_cast<size_t>(note)];
  if (k < 0) return;
  p.sustained[static_cast<size_t>(ch)][static_cast<size_t>(note)] = false;
  int& n = holders_[static_cast<size_t>(k)];
  n = std::max(0, n - 1);
  if (n == 0) {
    app_.pf.input.keys.release(KeySource::midi, k);
    released_at_[static_cast<size_t>(k)] = frames_;
  }
  k = -1;
}

// Notes still held by hand are not marked sustained and sound on.
void MidiKeys::pedal_up(Port& p) {
  for (int ch = 0; ch < 16; ++ch)
    for (int note = 0; note < 128; ++note)
      if (p.sustained[static_cast<size_t>(ch)][static_cast<size_t>(note)]) let_go(p, ch, note);
}

void MidiKeys::unplug(int source) {
  auto it = std::find_if(ports_.begin(), ports_.end(), [&](const auto& p) { return p->source == source; });
  if (it == ports_.end()) return;
  Port& p = **it;
  // Needed before the erase: the port's notes would otherwise stay counted in holders_ and their
  // keys would not be released.
  for (int ch = 0; ch < 16; ++ch)
    for (int note = 0; note < 128; ++note) let_go(p, ch, note);
  ports_.erase(it);
  // A wheel let go with its controller springs back.
  if (wheel_source_ == source) {
    app_.bend_wheel = 0;
    wheel_source_ = -1;
  }
}

void MidiKeys::all_off() {
  ports_.clear();
  holders_.fill(0);
  // Without this, before_frame would still be going through strikes queued before the stop.
  restrikes_.clear();
  app_.pf.input.keys.release_all(KeySource::midi);
}

}  // namespace mk
