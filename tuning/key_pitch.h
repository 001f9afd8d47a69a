// A key's sound pitch: its `keytone` with the intonation applied. Every place
// that sets the pitch of a key's sound takes it from here, so that the
// keyboard, the player, the notation and training views and the MIDI output
// all sound the same pitch.
#pragma once

#include <string_view>

#include "core/app.h"

namespace mk {

// Pitch class 0 (C) .. 11 (B) of key k; -1 outside 0..24.
int class_of_key(int k);

// The pitch ratio key k's sound plays at (1 natural, before the octave,
// vibrato and bend): `keytone[k]` exactly with the default intonation.
double key_pitch(const App& app, int k);
// The same as cents from the key's 12-EDO pitch at A4 = 440 Hz (0 for a
// natural key with the default intonation, -50.00025 for a lowered one: the
// seven-decimal quarter tone).
double key_cents(const App& app, int k);

// The pitch ratio of key k's natural form: what a voice table loads every
// key with (exactly 1 with the default intonation).
double natural_pitch(const App& app, int k);

// Sets every key's main-voice sound to its pitch (after the intonation
// changed).
void apply_intonation(App& app);
// Makes the lowered forms those of a built-in system's maqam family (when the
// intonation follows a built-in system); run when a maqam is applied.
void intonation_follow_family(App& app, std::string_view family);

}  // namespace mk
