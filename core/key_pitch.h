// Where a key's tuning becomes the pitch its sounds play at: its `keytone`
// with the intonation applied. Every pitch of a key's sound is computed
// here: the tuning operations, the note-on of the keyboard and the players,
// the pitch-bend control and the MIDI output, so that all sound the same.
#pragma once

#include "core/app_state.h"

namespace mk {

// Chromatic flag number (1..25) of a key, and the key of a flag number;
// -1 outside the ranges.
int flag_of_key(int key);
int key_of_flag(int flag);

// Pitch class 0 (C) .. 11 (B) of key k; -1 outside 0..24.
int class_of_key(int k);

// The pitch ratio key k's sounds carry from its tuning (1 natural, before
// the octave, vibrato and bend): `keytone[k]` exactly with the default
// intonation; elsewhere the exact ratio of the key's cents.
double key_pitch(const AppState& s, int k);
// The same as cents from the key's 12-EDO pitch at A4 = 440 Hz (0 for a
// natural key with the default intonation, -50.00025 for a lowered one: the
// seven-decimal quarter tone).
double key_cents(const AppState& s, int k);
// The pitch ratio of key k's natural form: what a voice table loads every
// key with (exactly 1 with the default intonation).
double natural_pitch(const AppState& s, int k);

// The pitch the latest note sounds at: its key's pitch `base`, one octave up
// while the octave shift is on (base x (1 + ooktafval), so a quarter tone
// stays a quarter tone in the upper octave), plus the vibrato offset and
// the bend (`bend_offset` = y - r of the bend control, up to +-70 for
// +-0.06).
double note_pitch(const AppState& s, double base, double bend_offset);

}  // namespace mk
