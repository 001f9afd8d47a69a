#include "instruments/voices.h"

#include "core/key_pitch.h"
#include "core/keyboard.h"

namespace mk {

void give_intrument(App& app) {
  const Instrument* row = find_instrument(app.snd);
  if (!row) return;
  // Still with the old table and flags, so that the player's and the user's
  // sustained notes fade out.
  TurnOffGreenKey(app);
  release_held_notes(app);
  Sound& snd = app.sound();
  for (int k = 0; k < kKeys; ++k) {
    app.InstroName[k] = snd.sound(instrument_sound_name(*row, k));
    snd.set_pitch(app.InstroName[k], natural_pitch(app, k));
    app.KeySub[k] = 0;
    app.OldKey[k] = 0;
  }
  app.ToneType = row->sustained;
  app.ToneRepeat = row->sustained;
}

void give_intrument1(App& app) {
  const Instrument* row = find_instrument(app.nagmteen);
  if (!row) return;
  release_held_notes(app);
  Sound& snd = app.sound();
  for (int k = 0; k < kKeys; ++k) app.InstroName_[k] = snd.sound(instrument_sound_name(*row, k));
  app.ToneType_ = row->sustained;
  app.ToneRepeat_ = row->sustained;
}

bool select_instrument(App& app, int position, bool second) {
  const Instrument* row = instrument_at(position);
  if (!row) return false;
  // Before the dual voice changes, so that both old voices are released.
  release_held_notes(app);
  if (second) {
    app.nagmteen = row->name;
    give_intrument1(app);
  } else {
    app.snd = row->name;
    app.nagmteen = "";
    give_intrument(app);
  }
  return true;
}

void instrument_name_table(const App& app, std::array<std::string, 4>& labels) {
  if (app.lang != 1 && app.lang != 2) return;
  for (size_t i = 0; i < labels.size(); ++i) {
    const Instrument* row = instrument_at(app.sel_tone[i]);
    labels[i] = !row ? "" : app.lang == 2 ? row->arabic : row->english;
  }
}

std::string instrument_line(const App& app) {
  return app.nagmteen.empty() ? app.snd : app.snd + "+" + app.nagmteen;
}

void give_instroment_o::create() {
  app.sadaa = 1000;
  for (const Instrument& row : instrument_catalogue()) {
    const char* known = row.also[0] ? row.also : row.name;
    if (app.snd == known) {
      give_intrument(app);
      return;
    }
  }
}

}  // namespace mk
