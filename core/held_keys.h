// Keys held by sources other than touch: MIDI controllers, the computer
// keyboard. A held key acts exactly as a finger on it: the keyboard's step
// marks it held every frame (through the training check), so its note-off,
// the recorder and the training need nothing of their own. A press is also
// acted on at once when it arrives (hold_key), so that it sounds without
// waiting for the next frame.
#pragma once

#include <array>

#include "core/app_state.h"

namespace mk {

class App;

enum class KeySource : int { midi = 0, computer = 1 };
inline constexpr int kKeySources = 2;

struct HeldKeys {
  // Velocity 0..1 of each key held by each source; 0 while not held.
  std::array<KeyReals, kKeySources> velocity{};
  // Velocity of each key's note as it was started (1 for a touch, the player).
  KeyReals note_velocity = [] {
    KeyReals v;
    v.fill(1);
    return v;
  }();
};

// Key k held by `source` from now on at `velocity` (0..1, above 0); its note
// starts at once unless the key's note is already on. With `restrike` a
// note that is on starts again (a MIDI note struck again under the pedal).
void hold_key(App& app, KeySource source, int k, double velocity, bool restrike = false);
// Key k no longer held by `source`; the keyboard's next step releases it.
void release_key(App& app, KeySource source, int k);
// Releases every key of `source`.
void release_all_keys(App& app, KeySource source);
// The velocity of a held key: the highest among its sources, 0 for none.
double held_velocity(const App& app, int k);

// Keyboard step: marks every held key as the touches do; true when any is.
bool mark_held_keys(App& app);

}  // namespace mk
