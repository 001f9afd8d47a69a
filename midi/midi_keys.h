// MIDI controllers playing the keyboard. Every message, from a real port or
// from the scenario runner, goes through apply():
// - note-on and note-off of any channel hold and release a key as a finger
//   does (velocity 0 is a note-off); note `base` is key C1, notes outside the
//   25 keys fold into them by octaves;
// - velocity scales the note's gain under the instrument volume (127: the
//   instrument volume);
// - the sustain pedal (controller 64) keeps released notes held until it
//   lifts; a note struck again while it sounds, or again before a frame saw
//   its release, is released and, one frame later, pressed again, so that
//   every strike sounds;
// - the pitch wheel moves the pitch-bend control, which bends the latest note
//   over its own range;
// - controllers 120 and 123 (all sound off, all notes off) release every key;
// - each input (`source`) keeps its own notes and pedal: when an input goes
//   away (a `gone` message) the keys it held are let go, its pedal with it,
//   and a pitch wheel it moved springs back;
// - a message whose data bytes have the high bit set is refused.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/app.h"
#include "platform/midi.h"

namespace mk {

inline constexpr int kDefaultMidiBase = 48;
// The base note keeps all 25 keys inside MIDI's 0..127.
inline constexpr int kMaxMidiBase = 127 - 24;

// The key (0..24) that MIDI note `note` plays with key C1 on `base`; -1 for
// a note outside 0..127.
int midi_note_key(int note, int base);
// Semitones of key k above C1.
int key_semitone_of(int key);

class MidiKeys {
 public:
  explicit MidiKeys(App& app, int base = kDefaultMidiBase);

  // The base note, clamped to 0..kMaxMidiBase.
  void set_base(int base);
  int base() const { return base_; }

  void apply(const MidiMessage& m);
  // Takes every message the backend has and applies it (on the frame loop,
  // between frames or before one: a press starts its note at once).
  void take(Midi& midi);
  // Before every frame: notes struck again go down once a frame saw their
  // release.
  void before_frame();

  // Whether an input holds the sustain pedal down.
  bool pedal() const;

  // Inputs with notes or a pedal kept at once: far more than any setup
  // (the backend opens at most 64); a message from one more is refused.
  static constexpr size_t kMaxPorts = 128;

 private:
  // What one input holds: per channel and note the key (-1 none) and
  // whether only the pedal still holds it.
  struct Port {
    int source = 0;
    bool pedal = false;
    std::array<std::array<int8_t, 128>, 16> key;
    std::array<std::array<bool, 128>, 16> sustained{};
  };
  Port* port(int source);
  void note_on(Port& p, int channel, int note, int velocity);
  void note_off(Port& p, int channel, int note);
  void let_go(Port& p, int channel, int note);
  void pedal_up(Port& p);
  void unplug(int source);
  void all_off();

  App& app_;
  int base_;
  std::vector<std::unique_ptr<Port>> ports_;
  int wheel_source_ = -1;  // the input that moved the pitch wheel last
  // Notes holding each key, over all inputs.
  std::array<int, kKeys> holders_{};
  struct Restrike {
    int key;
    float velocity;
    long queued;  // frames_ when it was queued
  };
  std::vector<Restrike> restrikes_;
  long frames_ = 0;
  // frames_ when each key was last let go.
  std::array<long, kKeys> released_at_{};
  std::vector<MidiMessage> inbox_;
};

}  // namespace mk
