/*
 * Each frame the player asks the grid for a due event per key and turns a press into a sounding
 * note or a queued one. The by-hand queue is two parallel lists, keys in notatlist0 and symbol
 * serials in notatlist1, so both must grow and shrink together. play_notat_touch() sets the start
 * time from which play_notat_step() measures.
 */
#include "notation/notat_player.h"

#include "core/key_pitch.h"
#include "core/keyboard.h"
#include "core/layout.h"
#include "core/note_out.h"
#include "notation/smbl.h"
#include "performance/grid.h"
#include "performance/player.h"
#include "rhythm/rhythm_playback.h"

namespace mk {

void notat_note_on(App& app, int k) {
  Sound& snd = app.sound();
  const SoundId s = app.InstroName[static_cast<size_t>(k)];
  snd.stop(s);
  snd.set_gain(s, app.S_vol, 0);
  if (snd.pitch(s) != key_pitch(app, k)) snd.set_pitch(s, key_pitch(app, k));
  snd.play(s, app.ToneRepeat == 1);
  app.snd_ = s;
  app.pitch_ = key_pitch(app, k);
  // Comes after the pitch is set and the sound started: MpeOut takes its first bend from that
  // pitch, and its update() ends a note whose sound is not playing.
  if (app.note_out) app.note_out->key_on(app, k, app.S_vol);
}

void notat_note_off(App& app, int k) {
  if (app.note_out) app.note_out->key_off(app, k);
  if (app.ToneType != 1) return;
  Sound& snd = app.sound();
  const SoundId s = app.InstroName[static_cast<size_t>(k)];
  snd.set_gain(s, app.S_vol, 0);
  snd.set_gain(s, 0, app.sadaa);
}

void play_notat_step(App& app) {
  if (app.playing != 1) return;
  // play_speed keeps the factor above 0, so a speed of 0 cannot divide by 0.
  const double s = play_speed(app);
  const double e = app.now() - app.starttime;
  const bool automatic = notat_automatic(app);
  for (int k = 0; k < kKeys; ++k) {
    const int due = grid_due_event(app, k, e, s);
    if (due == 0) continue;
    if (due > 0) {
      app.keynum += 1;
      if (automatic) {
        notat_note_on(app, k);
        app.cir = k;
        // The notation keyboard's step() resets other values each frame but leaves 2 alone, so the
        // mark lasts until the release event sets it to 0.
        app.KeySub[static_cast<size_t>(k)] = 2;
        make_smbl(app, k);
      } else {
        ObjSmbl& sym = make_smbl(app, k);
        app.notatlist0.push_back(k);
        app.notatlist1.push_back(sym.serial);
        app.cir = -1;
      }
    } else {
      if (automatic) notat_note_off(app, k);
      app.KeySub[static_cast<size_t>(k)] = 0;
    }
    app.SingleKeyCount[static_cast<size_t>(k)] += 1;
  }
  // A music_time of 30 at factor 2 ends once e passes 15000 ms. Checking after the loop lets
  // events due in this last frame be handled first.
  if (app.music_time / s < e / 1000) {
    stop_key(app);
    stop_rhythm_sound(app);
  }
}

void play_notat_touch(App& app) {
  app.stekaaa = app.eqaafix;
  app.sound().stop_all();
  if (app.record == 1) stop_key(app);
  grid_rewind(app);
  app.record = 0;
  app.t = 0;
  // A press while playing or paused fails this test and stops the performance instead.
  if (app.playing == 0 && app.pouse == 0 && grid_playable(app)) {
    app.playing = 1;
    app.keynum = 0;
    app.notatplay = 1;
    clear_smbls(app);
    app.PKS = 1;
    app.starttime = app.now();
  } else {
    stop_key(app);
  }
}

play_notat::play_notat(App& app) : AppObject(app) { area = layout::notation::kPlay; }

void play_notat::create() {
  sprite_ = app.draw().sprite("btn_play_small");
  stop_key(app);
  stop_rhythm_sound(app);
  take_pending_offset(app);
}

void play_notat::draw() {
  PictureStyle st;
  st.state = app.PKS == 1 ? 1 : 0;
  app.draw().picture(sprite_, static_cast<float>(area.x), static_cast<float>(area.y), st);
}

}  // namespace mk
