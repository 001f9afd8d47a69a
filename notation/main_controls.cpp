/*
 * Gives the main screen its two ways into the notation screens. Each button takes both its picture
 * and its touch area from one row of the kNav table, chosen by position, so rows 4 and 5 must stay
 * where they are.
 */
#include "notation/main_controls.h"

#include "core/layout.h"

namespace mk {

namespace {
const auto& kNotat = layout::main_screen::kNav[4];
const auto& kNotat2 = layout::main_screen::kNav[5];
}  // namespace

goto_notat::goto_notat(App& app) : Button(app, kNotat.sprite, kNotat.r) { press_look = true; }

void goto_notat::released_on(int, const TouchPoint&) { app.goto_screen(screens::notat); }

goto_notat2::goto_notat2(App& app) : Button(app, kNotat2.sprite, kNotat2.r) { press_look = true; }

void goto_notat2::released_on(int, const TouchPoint&) { app.goto_screen(screens::notat2); }

void add_notation_objects(App& app, std::vector<ObjectFactory>& objects) {
  objects.push_back([&app] { return std::make_unique<goto_notat>(app); });
  objects.push_back([&app] { return std::make_unique<goto_notat2>(app); });
}

}  // namespace mk
