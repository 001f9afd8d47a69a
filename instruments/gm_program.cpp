#include "instruments/gm_program.h"

#include <array>

#include "instruments/catalogue.h"

namespace mk {

namespace {

// By catalogue position. GM has no oud, qanoon, buzuq, mijwiz or rababa:
// each takes the nearest voice of its family.
constexpr std::array<int, kInstruments> kPrograms = {
    0,    // Piano: acoustic grand piano
    24,   // Gitar: nylon-string guitar
    46,   // Qanoon: orchestral harp (a plucked zither)
    24,   // Aud: nylon-string guitar (a fretless plucked lute)
    15,   // Bazaq: dulcimer, as the sound bank renders it
    48,   // Watariat: string ensemble
    61,   // Bouq: brass section
    75,   // Nay: pan flute
    40,   // Violin: violin
    111,  // Mijuiz: shanai (a double reed)
    71,   // Klarnet: clarinet
    21,   // Accordion: accordion
    110,  // Rababa: fiddle
    42,   // Cello: cello
    24,   // Taud: nylon-string guitar (the oud's tremolo)
};

}  // namespace

int gm_program(std::string_view instrument) {
  int p = catalogue_position(instrument);
  return p < 0 ? 0 : kPrograms[static_cast<size_t>(p)];
}

}  // namespace mk
