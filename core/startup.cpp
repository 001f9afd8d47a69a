/*
 * Runs the start-up screen as a chain of timers and gives the app state its first values. create()
 * sets a few variables, asks for the catalogue stamp and starts the animation and jingle timers.
 * The end of the animation starts kInit, which calls init_app_state, and that in turn is followed
 * by kLeave, which opens the intro screen.
 */
#include "core/startup.h"

#include <string>

#include "core/layout.h"
#include "core/settings.h"
#include "library/catalogue_stamp.h"
#include "performance/grid.h"
#include "rhythm/rhythm_catalogue.h"
#include "storage/playlist.h"
#include "tuning/intonation_choice.h"
#include "tuning/tuning.h"

namespace mk {

void logo_o::create() {
  app.tas0 = 0;
  app.tas1 = 0;
  app.linknotat2 = "";
  app.linknotat2_ = "";
  app.notat = 2;
  app.num0 = -1;
  app.notat1 = 2;
  app.spednotat2 = 5;
  app.arbeng = 0;
  app.sadaa = 1000;
  app.pageonline = 0;
  app.lastmm = 0;
  app.lastmm1 = "";

  stamp_request_ = get_lastupdate(app);

  logo_ = app.draw().sprite("logo");
  splash_ = app.draw().sprite("splash_bg");
  int states = app.draw().picture_states(logo_);
  images_ = states > 0 ? states : kDefaultLogoImages;
  image_ = 0;
  set_timer(kAnimation, 1);
  set_timer(kJingle, 2);
}

void logo_o::timer(int index) {
  switch (index) {
    case kJingle:
      app.sound().play(app.sound().sound("jingle_logo"), false);
      break;
    case kAnimation:
      // The picture stops at index images_ - 2. With 24 images it goes from 0 to 22 in 22 timer
      // events; the last of these starts kInit instead of another animation step.
      if (image_ < images_ - 2) ++image_;
      if (image_ < images_ - 2) {
        set_timer(kAnimation, 1);
      } else {
        set_timer(kInit, 2);
        stamp_version(app);
      }
      break;
    case kInit:
      set_timer(kLeave, 3);
      init_app_state(app);
      break;
    case kLeave:
      // lang is set only here, after init_app_state has run, so the reset there carries over the
      // earlier value.
      app.goto_screen(screens::intro);
      app.lang = 2;
      break;
  }
}

void logo_o::async(const AsyncEvent& e) {
  // Replies to other requests are ignored, as are events of another kind.
  if (e.handle == stamp_request_ && e.kind == AsyncKind::http) handle_lastupdate_reply(app, e);
}

void logo_o::draw() {
  Draw& d = app.draw();
  d.set_background(colors::black, kNoPicture);
  d.picture(splash_, 0, 0);
  PictureStyle st;
  st.state = image_;
  d.picture(logo_, static_cast<float>(layout::intro::kLogo.x), static_cast<float>(layout::intro::kLogo.y), st);
}

void init_app_state(App& app) {
  // Everything but the variables the start-up object set at its creation and
  // `lang`, which is set when the start-up screen is left.
  AppState& s = app;
  // The reset replaces the whole AppState part of app, while the services app holds are not
  // touched. A value set in create() survives only through its line below, so a variable added
  // there needs one here too.
  AppState kept = s;
  s = AppState{};
  s.lang = kept.lang;
  s.tas0 = kept.tas0;
  s.tas1 = kept.tas1;
  s.linknotat2 = kept.linknotat2;
  s.linknotat2_ = kept.linknotat2_;
  s.notat = kept.notat;
  s.num0 = kept.num0;
  s.notat1 = kept.notat1;
  s.spednotat2 = kept.spednotat2;
  s.arbeng = kept.arbeng;
  s.sadaa = kept.sadaa;
  s.pageonline = kept.pageonline;
  s.lastmm = kept.lastmm;
  s.lastmm1 = kept.lastmm1;
  // Pictures loaded before stay owned by whoever loaded them.
  s.mkamsp = kept.mkamsp;

  Sound& snd = app.sound();
  snd.set_gain(rhythm_sound(app, app.ekaaa), app.E_vol / 100, 0);
  Mset_off(app);
  app.keytone.fill(1);
  Reset_music(app);
  playlist_startup(app);

  // The "Piano" voice table, each sound at pitch 1.
  for (int k = 0; k < kKeys; ++k) {
    app.InstroName[k] = snd.sound("Piano" + std::to_string(k));
    snd.set_pitch(app.InstroName[k], 1);
  }
  app.ToneType = 0;
  app.ToneRepeat = 0;
  app.KeySub.fill(0);
  app.OldKey.fill(0);
  app.SingleKeyCount.fill(0);
  app.MaxRow = 0;
  // The grid starts with one blank row, so row 0 exists while MaxRow is 0.
  app.PlayArray.assign(1, GridRow{});

  read_quick_slots(app);
  read_intonation_setting(app);

  app.pf.device.keep_awake(true);
  app.pf.device.set_double_tap_events(false);

  app.storage().remove_folder("notat0");
  app.storage().remove_folder("notat1");
}

}  // namespace mk
