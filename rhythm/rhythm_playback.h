// Rhythm playback: starting and stopping the current rhythm, its volume and
// speed steps, and the offset that ties a rhythm to the recording it was
// started in (the player starts it again at that moment of each playback).
#pragma once

#include "core/app.h"

namespace mk {

// Starts catalogue index s (a quick slot, a picker cell): ekaaa = 377 + s,
// every sound stopped (ringing notes too), the loop started with its gain
// E_vol / 100 and pitch ES_vol, and stekaaa = now - stekaaa0. From a quick
// slot eqaafix takes that offset at once; from the picker the play control
// takes it when the main screen opens. An index outside 0..119 does nothing
// and gives false.
bool start_rhythm(App& app, int s, bool quick_slot);
// Starts the current rhythm (ekaaa) looping at its volume and speed: the one
// rhythm start, of a quick slot, a picker cell and the player's offset.
void start_rhythm_sound(App& app);
// Stops the current rhythm's sound.
void stop_rhythm_sound(App& app);
// Stops the current rhythm's sound; ekaaa keeps its value.
void stop_rhythm(App& app);

// One frame of ekaa_UP (+1) or ekaa_DN (-1) held: E_vol one step towards
// its bound (compared before the step) and the rhythm's gain set anew.
void rhythm_volume_step(App& app, int direction);
// One lift on ekaaS_UP (+1) or ekaaS_DN (-1): ES_vol 0.01 towards its
// bound and the rhythm's pitch set anew.
void rhythm_speed_step(App& app, int direction);
// Sets the rhythm volume (0..100) or speed (0.8..1.2) as the main screen's
// sliders do, and applies it to the rhythm's sound at once.
void set_rhythm_volume(App& app, double volume);
void set_rhythm_speed(App& app, double speed);

// The rhythm at its recorded offset: when stekaaa > 0 and the elapsed
// playing time reaches it (and, with `full_speed_only`, the playback speed
// is exactly 100 %), stekaaa = 0 and the rhythm starts. True when started.
bool rhythm_at_offset(App& app, double elapsed_ms, bool full_speed_only);
// Arms the offset again at a playback start: stekaaa = eqaafix.
void arm_rhythm(App& app);
// A screen with a play control opening: a pending offset (a rhythm started
// in the picker) becomes the performance's offset, eqaafix = stekaaa. An
// offset used up by a playback (stekaaa 0) leaves eqaafix as it is, so the
// next playback still starts the rhythm.
void take_pending_offset(App& app);
// Drops the rhythm at a recording start: ekaaa -1, no offset, and offsets
// counted from now.
void drop_rhythm(App& app);
// A rhythm left running from the picker: the next of several actions clears
// the flag and stops every sound. True when it did.
bool clear_left_running(App& app);

// The rhythm speed as the main screen shows it: 100 + (ES_vol - 1) x 100 to
// the nearest whole number.
long rhythm_speed_percent(double es_vol);

}  // namespace mk
