// The sampled instruments the bank's modelled voices are judged beside: the
// bowed and plucked strings of the soundfonts the bank draws on, rendered
// note by note as the voice report and the bank test measure them.
#pragma once

#include <vector>

#include "soundbank/fluid_renderer.h"

namespace mk {

struct ReferenceVoice {
  const char* name;
  int program;  // General MIDI, 0-based
};

struct ReferenceFont {
  const char* file;
  const char* name;
};

// Violin, viola, cello and fiddle.
const std::vector<ReferenceVoice>& bowed_references();
// Harp, koto, sitar, banjo, shamisen, dulcimer and the two guitars.
const std::vector<ReferenceVoice>& plucked_references();
// FluidR3 GM, MuseScore General and TimGM6mb (those installed).
std::vector<ReferenceFont> reference_fonts();
// Those whose instruments are recordings of whole notes with their noise
// and movement (FluidR3 GM, MuseScore General): TimGM6mb's bowed strings
// are short, nearly noiseless loops.
std::vector<ReferenceFont> recorded_fonts();

// One note of a voice of a soundfont, held for `seconds` (or struck and left
// to ring), mono, from its onset on; empty when it cannot be rendered.
std::vector<float> render_reference(FluidRenderer& renderer, const ReferenceFont& font,
                                    const ReferenceVoice& voice, int note, bool held,
                                    double seconds);

}  // namespace mk
