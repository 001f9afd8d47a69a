// Loading the voice tables from the catalogue: the main voice from `snd`,
// the second voice from `nagmteen`, and the quick-slot labels.
#pragma once

#include <array>
#include <string>

#include "core/app.h"
#include "instruments/catalogue.h"

namespace mk {

// Main-voice selection from `snd`: releases the player's notes and the
// user's held ones (over the release time) with the old table, loads the
// row's 25 sounds at pitch 1, clears the key states and
// sets ToneType / ToneRepeat. A name with no row changes nothing. `keytone`
// is kept; the tuning reaches the new sounds when it is next applied.
void give_intrument(App& app);
// Second-voice selection from `nagmteen`: releases the user's held notes,
// loads InstroName_ and sets ToneType_ / ToneRepeat_; pitches are left
// alone. An empty or unknown name changes nothing.
void give_intrument1(App& app);

// Chooses the instrument at `position` as a picker button does: the user's
// held notes are released in both voices, then the main
// voice (snd = its name, nagmteen = "", give_intrument) or, with `second`,
// the second voice (nagmteen = its name, give_intrument1). A position
// outside 0..14 selects nothing and gives false.
bool select_instrument(App& app, int position, bool second);

// The instrument name table: label i = the display name, after `lang`, of
// the instrument in quick slot i. A slot value outside 0..14 gives an empty
// label; a `lang` other than 1 or 2 leaves the labels as they are.
void instrument_name_table(const App& app, std::array<std::string, 4>& labels);

// The instrument line of the status text: `snd`, or `snd` + "+" + `nagmteen`
// while a second voice is on.
std::string instrument_line(const App& app);

// The voice-table applier: when created, sets `sadaa` to 1000 and reloads the
// main voice table for the names it knows (each instrument by its older name
// where it has one: "Kanoon", "Flut"; "Qanoon" and "Nay" are left as they
// are). It does nothing more and may be created again to apply anew.
class give_instroment_o : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "give_instroment_o"; }
  void create() override;
};

}  // namespace mk
