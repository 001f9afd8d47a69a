// What the player hands to the training view: on the training screen the
// player does not sound the notes but gives each one to the view, which
// lets it fall towards the keyboard.
#pragma once

#include "core/app.h"

namespace mk {

// The player reached a press of key k: a training note for it.
void training_hand_note(App& app, int key);
// The player reached the release of key k: its training note is complete.
void training_complete_note(App& app, int key);

}  // namespace mk
