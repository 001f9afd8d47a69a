/*
 * Gives the main screen a button whose release sets notat to 3 and then opens the training screen,
 * which takes its mode from it.
 */
#include "notation/training_main_controls.h"

#include "core/layout.h"

namespace mk {

goto_train::goto_train(App& app) : Button(app, "btn_goto_train", layout::main_screen::kNav[6].r) {
  press_look = true;
}

void goto_train::released_on(int, const TouchPoint&) {
  app.notat = 3;
  app.goto_screen(screens::training);
}

void add_training_objects(App& app, std::vector<ObjectFactory>& objects) {
  objects.push_back([&app] { return std::make_unique<goto_train>(app); });
}

}  // namespace mk
