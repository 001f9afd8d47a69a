/*
 * Supplies the main screen with a factory for the button that opens the rhythm picker; the button
 * itself is built when that factory runs.
 */
#include "rhythm/main_controls.h"

#include "core/layout.h"

namespace mk {

void add_rhythm_objects(App& app, std::vector<ObjectFactory>& objects) {
  objects.push_back([&app] { return std::make_unique<goto_ekaa>(app); });
}

goto_ekaa::goto_ekaa(App& app) : Button(app, layout::main_screen::kGotoEkaa.sprite, layout::main_screen::kGotoEkaa.r) {
  press_look = true;
}

void goto_ekaa::released_on(int, const TouchPoint&) { app.goto_screen(screens::ekaa); }

}  // namespace mk
