// Setting key sounds to their keys' pitches (core/key_pitch.h computes
// them): after a key is lowered or raised, a voice table is loaded or the
// intonation changes.
#pragma once

#include <string_view>

#include "core/app.h"

namespace mk {

// Sets key k's main-voice sound to its key pitch. When key k sounds the
// latest note, pitch_ follows, so that the bend control drives that note to
// its new tuning rather than back to the old one.
void tune_key_sound(App& app, int k);

// pitch_ follows the tuning of the latest note's key (after a change of
// keytone that set no sound, such as Mset_off).
void latest_note_follows_tuning(App& app);

// Every key's main-voice sound at its pitch (after the intonation changed).
void apply_intonation(App& app);
// Makes the lowered forms those of a maqam: its family's and its spelling's
// (when the intonation follows a built-in system); run when a maqam is
// applied, and with "" and every class flat when none is in effect.
void intonation_follow_maqam(App& app, std::string_view family, const ClassSpelling& spelling);

}  // namespace mk
