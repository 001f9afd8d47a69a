// Key tuning: one pitch ratio and one quarter-tone flag per key.
#pragma once

#include "core/app.h"

namespace mk {

// A quarter tone lower: 2^(-1/24) to seven decimals.
inline constexpr double kQuarterTone = 0.9715318;

// Chromatic flag number (1..25) of a key, and the key of a flag number.
int flag_of_key(int key);
int key_of_flag(int flag);

// Lowers key k by a quarter tone: flag 1, keytone and its sound's pitch.
void lower_key(App& app, int k);
// Raises key k back: flag 0, keytone 1, its sound's pitch 1.
void raise_key(App& app, int k);
// Every keytone 1 and every flag 0; the sounds' pitch is left alone.
void Mset_off(App& app);
// Every keytone 1 and every key's main-voice sound at pitch 1; flags stay.
void All_to_1(App& app);

}  // namespace mk
