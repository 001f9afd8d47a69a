/*
 * Holds the fixed instrument table and looks rows up by name or by position. The lookups return
 * pointers into this constant table, which stay valid for the whole run, or null when nothing
 * matches. A row's position equals its index, and instrument_at() relies on that, so rows must
 * stay in order.
 */
#include "instruments/catalogue.h"

namespace mk {

namespace {

// The Arabic labels are kept in presentation forms and display order, exactly
// as they are drawn.
constexpr std::array<Instrument, kInstruments> kCatalogue{{
    {0, "Piano", "", "Piano", 0, "Piyano", "ﻮﻧﺎﻴﺑ"},
    {1, "Gitar", "", "Gitar", 0, "Gitar", "رﺎﺘﻴﻛ"},
    {2, "Qanoon", "Kanoon", "Kanoon", 0, "Qanoon", "نﻮﻧﺎﻗ"},
    {3, "Aud", "", "Aud", 0, "Oud", "دﻮﻋ"},
    {4, "Bazaq", "", "Santoor", 0, "Bazaq", "قﺰﺑ"},
    {5, "Watariat", "", "Watariat", 1, "String", "تﺎﻳﺮﺗﻭ"},
    {6, "Bouq", "", "Bouq", 1, "Bouq", "قﻮﺑ"},
    {7, "Nay", "Flut", "FLUT", 1, "Nay", "يﺎﻧ"},
    {8, "Violin", "", "Violin", 1, "Keman", "نﺎﻤﻛ"},
    {9, "Mijuiz", "", "Mijuiz", 1, "Mijuiz", "زﻮﺠﻣ"},
    {10, "Klarnet", "", "Klarnet", 1, "klarnet", "ﺖﻧﺭﻼﻛ"},
    {11, "Accordion", "", "Accordion", 1, "Accordion", "نﻮﻳﺩﺭﻮﻛﺍ"},
    {12, "Rababa", "", "Rababa", 1, "Rababa", "ﻪﺑﺎﺑﺭ"},
    {13, "Cello", "", "Mzmar", 1, "Cello", "ﻮﻠﻴﺸﺗ"},
    {14, "Taud", "", "Taud", 1, "Oud Lp", "بﻮﻟ دﻮﻋ"},
}};

}  // namespace

const std::array<Instrument, kInstruments>& instrument_catalogue() { return kCatalogue; }

const Instrument* find_instrument(std::string_view name) {
  // Rows without a second name hold an empty one, which an empty search would match.
  if (name.empty()) return nullptr;
  for (const Instrument& row : kCatalogue)
    if (name == row.name || name == row.also) return &row;
  return nullptr;
}

// Gives -1 for an unknown name, which instrument_at() in turn maps to null.
int catalogue_position(std::string_view name) {
  const Instrument* row = find_instrument(name);
  return row ? row->position : -1;
}

const Instrument* instrument_at(int position) {
  return (position >= 0 && position < kInstruments) ? &kCatalogue[static_cast<size_t>(position)] : nullptr;
}

// The sound prefix can differ from the instrument's name: key 3 of Bazaq gives "Santoor3". The key
// is appended without padding or a range check.
std::string instrument_sound_name(const Instrument& row, int key) {
  return std::string(row.prefix) + std::to_string(key);
}

}  // namespace mk
