// The General MIDI program (0-based) that stands for each instrument when
// the app's notes go out as MIDI or into a MIDI file.
#pragma once

#include <string_view>

namespace mk {

// The program of an instrument by its selection or accepted name; 0 (the
// grand piano) for a name of no instrument.
int gm_program(std::string_view instrument);

}  // namespace mk
