// Where a key's tuning becomes the pitch its sounds play at. The tuning
// operations, the note-on of the keyboard and the players and the
// pitch-bend control take a key's pitch from here (loading a voice table
// alone sets its sounds to 1, until the tuning is applied again).
#pragma once

#include "core/app.h"

namespace mk {

// The pitch ratio key k's sounds carry from its tuning alone: keytone[k].
double key_pitch(const AppState& s, int k);

// The pitch the latest note sounds at: its key's pitch `base`, one octave up
// while the octave shift is on (base x (1 + ooktafval), so a quarter tone
// stays a quarter tone in the upper octave), plus the vibrato offset and
// the bend (`bend_offset` = y - r of the bend control, up to +-70 for
// +-0.06).
double note_pitch(const AppState& s, double base, double bend_offset);

// Sets key k's main-voice sound to its key pitch. When key k sounds the
// latest note, pitch_ follows, so that the bend control drives that note to
// its new tuning rather than back to the old one.
void tune_key_sound(App& app, int k);

// pitch_ follows the tuning of the latest note's key (after a change of
// keytone that set no sound, such as Mset_off).
void latest_note_follows_tuning(App& app);

}  // namespace mk
