// A key's sounding pitch as a MIDI note plus a pitch bend, for any
// synthesizer: the nearest note at or below half a semitone up, and the rest
// as a bend over a range of kBendRangeSemitones. The bend comes from the
// sound's actual pitch ratio, so any tuning of the key is carried exactly:
// a quarter tone lower (-50 cents) is the key's own note with bend 6144.
#pragma once

namespace mk {

inline constexpr int kBendRangeSemitones = 2;

struct NoteBend {
  int note = 0;     // MIDI note 0..127
  int bend = 8192;  // 14-bit pitch bend, 8192 at rest
};

// Cents of a pitch ratio (1 natural, 2 an octave up).
double ratio_cents(double ratio);
// The note and bend of a key whose natural MIDI note is `note` sounding at
// `ratio`.
NoteBend note_bend(int note, double ratio);
// The bend that makes `note` sound `cents` above the key's natural note
// (`natural`), clamped to the bend range.
int bend_for(int natural, int note, double cents);

}  // namespace mk
