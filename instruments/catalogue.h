// The instrument catalogue: the 15 instruments the keyboard plays, with the
// names they are selected and stored by, the sound set of their keys,
// whether they sustain, and the labels of the instrument quick slots.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace mk {

struct Instrument {
  int position;          // number kept in the instrument quick slots
  const char* name;      // selection name: kept in snd / nagmteen, stored in songs
  const char* also;      // older name still accepted from song files, or ""
  const char* prefix;    // sound of key k: prefix followed by k
  int sustained;         // 1: loops while held, fades on release
  const char* english;   // quick-slot label with lang 1
  const char* arabic;    // quick-slot label with lang 2, already shaped, drawn as is
};

inline constexpr int kInstruments = 15;

const std::array<Instrument, kInstruments>& instrument_catalogue();

// The row whose selection name or also-accepted name is `name`; nullptr for
// none (sound prefixes such as "Santoor" are not names).
const Instrument* find_instrument(std::string_view name);
// Catalogue position of a name, -1 when it has none.
int catalogue_position(std::string_view name);
// The row at a position, nullptr outside 0..14.
const Instrument* instrument_at(int position);
// The sound name of key k (0..24) of an instrument: "Piano12".
std::string instrument_sound_name(const Instrument& row, int key);

}  // namespace mk
