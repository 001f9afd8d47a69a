/*
 * Each button acts when the finger is released on it, by asking the app for another screen. The
 * two back buttons choose their picture from `app.lang` at every draw, so a language change shows
 * at the next one.
 */
#include "core/navigation.h"

namespace mk {

back_main_o::back_main_o(App& app, Rect area) : Button(app, "btn_back", area) {}

void back_main_o::draw() {
  state = app.lang == 2 ? 1 : 0;
  Button::draw();
}

void back_main_o::released_on(int, const TouchPoint&) {
  app.goto_screen(screens::main);
  app.sound().stop_all();
}

goto_Tone::goto_Tone(App& app, Rect area) : Button(app, "btn_goto_tone", area) { press_look = true; }

void goto_Tone::released_on(int, const TouchPoint&) { app.goto_screen(screens::tone); }

back::back(App& app, Rect area) : Button(app, "btn_back", area) {}

void back::draw() {
  state = app.lang == 2 ? 1 : 0;
  Button::draw();
}

void back::released_on(int, const TouchPoint&) {
  const std::string& to = app.roomcomefrom;
  // A name that no screen has leads to main as well.
  app.goto_screen(to.empty() || !app.rt.has_screen(to) ? std::string(screens::main) : to);
}

}  // namespace mk
