// MIDI out: every note the app plays goes out as MIDI, each sounding note on
// a channel of its own in an MPE lower zone (channels 2-16, channel 1 the
// zone's manager), so that each note carries its own pitch bend. start()
// configures the zone and sets every member channel's bend range to
// kBendRangeSemitones by RPN 0. A note's bend is sent before its note-on;
// afterwards the note follows its sound's pitch (the bend control, the
// vibrato, the octave), and a note whose sound was stopped is ended.
// Each note is the one its sound sounds (sounding_notes.h). A released note
// of an instrument that rings out (not sustained) is held while its sound
// rings, so that a synthesizer rings as the app does; when every channel
// sounds, a new note takes the channel of the oldest ringing note first.
#pragma once

#include <array>

#include "core/note_out.h"
#include "midi/pitch_bend.h"
#include "midi/sounding_notes.h"
#include "platform/midi.h"
#include "platform/sound.h"

namespace mk {

class MpeOut : public NoteOut {
 public:
  static constexpr int kFirstChannel = 1;  // channel 2 (0-based 1)
  static constexpr int kChannels = 15;     // channels 2..16

  // `base`: the note of C1 for sound sets whose samples name none.
  MpeOut(Midi& midi, int base);

  // Where each key sound sounds (learned from the samples by the app).
  SoundingNotes& notes() { return notes_; }
  const SoundingNotes& notes() const { return notes_; }

  // The zone's configuration and the bend ranges.
  void start();
  void key_on(App& app, int k, double gain) override;
  void key_off(App& app, int k) override;
  // Once a frame: bends that changed, notes whose sound ended.
  void update(App& app);
  // Ends every note.
  void all_off();

 private:
  struct Voice {
    int key = -1;       // -1: the channel is free
    int natural = 0;    // the note the key's sound sounds at ratio 1
    int note = 0;
    int bend = midi::kBendCentre;
    int velocity = 100;
    SoundId sound = kNoSound;
    bool ringing = false;  // released, its sound still rings
    long order = 0;     // when it started or was freed
  };
  int pick_channel();
  void end(int voice);
  void send(int status, int d1, int d2 = -1);

  Midi& midi_;
  SoundingNotes notes_;
  std::array<Voice, kChannels> voices_{};
  std::array<int, 25> channel_of_key_{};
  long order_ = 0;
};

}  // namespace mk
