/*
 * Runs the main screen's maqam controls over state kept in App. The switch works as a timer chain:
 * recognise() splits the mkam name into a family and a root and arms kApply, and apply() then
 * retunes the keys and reloads the picture. The picture handle mkamsp is shared through App, so
 * the load and draw functions need no button object.
 */
#include "tuning/main_controls.h"

#include "tuning/key_tuning.h"
#include "tuning/quarter_tone_toggles.h"
#include "tuning/tuning.h"
#include "core/layout.h"

namespace mk {

void add_tuning_objects(App& app, std::vector<ObjectFactory>& objects) {
  objects.push_back([&app] { return std::make_unique<goto_mkamat>(app); });
  objects.push_back([&app] { return std::make_unique<mkam_stop>(app); });
  objects.push_back([&app] { return std::make_unique<All_Tone_s>(app); });
}

void reload_mkam_picture(App& app) {
  // The old picture goes first and the handle is reset, because when either name is empty no load
  // follows and a stale handle would be drawn or released again.
  if (app.mkamsp != kNoPicture) app.draw().release_picture(app.mkamsp);
  app.mkamsp = kNoPicture;
  if (!app.mkamSelect.empty() && !app.mkamTone.empty())
    app.mkamsp = app.draw().load_picture(app.mkamSelect + "_" + app.mkamTone + ".png");
}

void draw_mkam_picture(App& app) {
  if (app.mkamSTOP == 1 && !app.mkamSelect.empty() && !app.mkamTone.empty() &&
      app.mkamsp != kNoPicture)
    app.draw().picture(app.mkamsp, layout::maqam_picture_x, layout::maqam_picture_y);
}

goto_mkamat::goto_mkamat(App& app) : Button(app, "btn_goto_mkamat", layout::maqam_button) {}

void goto_mkamat::released_on(int, const TouchPoint&) {
  if (app.lang == 2) app.goto_screen(screens::mkamat);
}

mkam_stop::mkam_stop(App& app) : Button(app, "mkam_switch", layout::maqam_switch) {
  depth = 10;  // over the keyboard, for the scale picture
}

void mkam_stop::create() {
  Button::create();
  reload_mkam_picture(app);
  if (app.mkamSTOP == 1) set_timer(kRecognise, 1);
}

void mkam_stop::timer(int index) {
  if (index == kRecognise) recognise();
  if (index == kApply) apply();
}

void mkam_stop::recognise() {
  std::string family, root;
  // An unknown name ends the chain here: the family, root and switch keep their values and kApply
  // is not armed.
  if (!recognise_maqam(app.mkam, &family, &root)) return;
  app.mkamSelect = family;
  app.mkamTone = root;
  app.mkamSTOP = 1;
  set_timer(kApply, 1);
}

void mkam_stop::apply() {
  apply_maqam(app, app.mkamSelect, app.mkamTone);
  reload_mkam_picture(app);
}

void mkam_stop::released_on(int, const TouchPoint&) {
  if (app.mkamSTOP == 0) {
    app.mkamSTOP = 1;
    set_timer(kRecognise, 1);
  } else {
    app.mkamSTOP = 0;
    // A recognition or apply still pending from the entry must not bring the
    // tuning back.
    set_timer(kRecognise, 0);
    set_timer(kApply, 0);
    // Both resets are needed: Mset_off clears the keytones and flags but not the pitch of the
    // sounds, which All_to_1 then brings back.
    Mset_off(app);
    All_to_1(app);
    // No maqam is in effect: keys lowered by hand take the toggles' values
    // and the flat spelling.
    intonation_follow_maqam(app, "", {});
  }
}

void mkam_stop::draw() {
  draw_mkam_picture(app);
  state = app.mkamSTOP;
  Button::draw();
}

}  // namespace mk
