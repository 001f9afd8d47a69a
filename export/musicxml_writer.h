// A score as a MusicXML 3.1 partwise document: the title, performer and
// maqam in the header, a part per voice named after its instrument, 4/4
// bars of notes, chords, rests and ties, quarter-tone accidentals.
#pragma once

#include <string>

#include "export/musicxml_score.h"

namespace mk {

std::string musicxml_text(const Score& score);

}  // namespace mk
