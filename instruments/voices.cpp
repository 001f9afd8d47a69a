#include "instruments/voices.h"

#include <algorithm>

#include "core/key_pitch.h"
#include "core/keyboard.h"

namespace mk {

namespace {

// The sounds that neither voice uses now (the second voice's table counts
// while the dual voice is on) may give their samples back: the engine keeps
// them while they ring. The voices' own are kept, and load again if they
// were given back.
void keep_voice_sounds(App& app, const KeySounds& old_main, const KeySounds& old_second) {
  const bool dual = !app.nagmteen.empty();
  auto in = [](const KeySounds& t, SoundId id) { return std::find(t.begin(), t.end(), id) != t.end(); };
  auto used = [&](SoundId id) { return in(app.InstroName, id) || (dual && in(app.InstroName_, id)); };
  Sound& snd = app.sound();
  const KeySounds* tables[] = {&old_main, &old_second, &app.InstroName_};
  for (const KeySounds* table : tables)
    for (SoundId id : *table)
      if (id != kNoSound && !used(id)) snd.keep_loaded(id, false);
  for (SoundId id : app.InstroName) snd.keep_loaded(id, true);
  if (dual)
    for (SoundId id : app.InstroName_) snd.keep_loaded(id, true);
}

}  // namespace

void give_intrument(App& app) {
  const Instrument* row = find_instrument(app.snd);
  if (!row) return;
  // Still with the old table and flags, so that the player's and the user's
  // sustained notes fade out.
  TurnOffGreenKey(app);
  release_held_notes(app);
  Sound& snd = app.sound();
  const KeySounds old = app.InstroName;
  for (int k = 0; k < kKeys; ++k) {
    app.InstroName[k] = snd.sound(instrument_sound_name(*row, k));
    snd.set_pitch(app.InstroName[k], natural_pitch(app, k));
    app.KeySub[k] = 0;
    app.OldKey[k] = 0;
  }
  keep_voice_sounds(app, old, app.InstroName_);
  app.ToneType = row->sustained;
  app.ToneRepeat = row->sustained;
}

void give_intrument1(App& app) {
  const Instrument* row = find_instrument(app.nagmteen);
  if (!row) return;
  release_held_notes(app);
  Sound& snd = app.sound();
  const KeySounds old = app.InstroName_;
  for (int k = 0; k < kKeys; ++k) app.InstroName_[k] = snd.sound(instrument_sound_name(*row, k));
  keep_voice_sounds(app, app.InstroName, old);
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
    // Choosing a main voice also ends the dual voice, so a second voice has to be picked after the
    // main one.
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
      // The loader looks snd up again and accepts older names too, so snd keeps the spelling it
      // was stored with.
      give_intrument(app);
      return;
    }
  }
}

}  // namespace mk
