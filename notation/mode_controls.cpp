/*
 * Points the shared mode controls at the current screen's own mode field, and brings the
 * performance and rhythm to rest for the stop control.
 */
#include "notation/mode_controls.h"

#include "core/keyboard.h"
#include "notation/smbl.h"
#include "performance/player.h"
#include "rhythm/rhythm_playback.h"

namespace mk {

int& notation_mode(App& app) { return app.screen() == screens::notat ? app.notat1 : app.notat; }

mode_control::mode_control(App& app, const char* sprite, Rect area, int mode)
    : Button(app, sprite, area), mode(mode) {}

void mode_control::pressed_on(int, const TouchPoint&) {
  notation_mode(app) = mode;
  app.rt.restart_screen();
}

void mode_control::draw() {
  state = notation_mode(app) == mode ? 1 : 0;
  Button::draw();
}

void stop_play11(App& app) {
  if (app.screen() == screens::notat) clear_smbls(app);
  stop_key(app);
  stop_rhythm_sound(app);
  // The flag is lowered as it is used, so one setting of it leads to one stop_all().
  if (app.ekaaaSTOP == 1) {
    app.ekaaaSTOP = 0;
    app.sound().stop_all();
  }
}

}  // namespace mk
