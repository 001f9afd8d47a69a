/*
 * Takes the user from the main screen into the library. Releasing a button first unpacks the
 * shipped collection if page 0 is wanted, then puts up the dark cover, stops the sound and leaves
 * the page number in app.pageonline. The screen itself changes in the button's timer, so the cover
 * object exists before the switch.
 */
#include "library/main_controls.h"

#include <memory>

#include "core/keyboard.h"
#include "core/layout.h"
#include "library/catalogue.h"
#include "platform/zip.h"

namespace mk {

// The presence of update0.zip is the marker for this step: once the copy exists, later calls
// return false before any dialog, copy or extraction.
bool unpack_builtin_collection(App& app) {
  Storage& st = app.storage();
  if (st.exists("update0.zip")) return false;
  app.pf.dialogs.message("انتظر لغاية ظهور روم المعزوفات لطفا, يتم فك الضغط عن الملفات في اول تشغيل للتطبيق فقط");
  if (!st.copy_app_file("update.zip", "update0.zip")) app.rt.log("update0.zip not written: " + st.last_error());
  std::string why;
  if (extract_zip(st, "update0.zip", "", &why) == 0) {
    app.rt.log("Extraction Failed!");
    app.rt.log(why);
  }
  LoadPlaylistShare(app, 0);
  return true;
}

goto_lab_button::goto_lab_button(App& app, int page)
    : Button(app, layout::main_screen::kNav[page == 0 ? 0 : 1].sprite, layout::main_screen::kNav[page == 0 ? 0 : 1].r),
      page_(page == 0 ? 0 : 1) {
  press_look = true;
}

void goto_lab_button::released_on(int, const TouchPoint&) {
  // An armed timer 0 means an earlier release already started the switch; a second one would
  // create another cover.
  if (timer_armed(0)) return;  // already on its way
  if (page_ == 0) unpack_builtin_collection(app);
  runtime().create<black_lab_o>(app);
  app.ekaaaSTOP = 0;
  app.sound().stop_all();
  stop_key(app);
  app.labmusicpage = app.OLDlabmusicpage;
  app.pageonline = page_;
  set_timer(0, 1);
}

// The current screen must be stored before goto_screen, while app.screen() still names the one
// being left.
void goto_lab_button::timer(int) {
  app.roomcomefrom = app.screen();
  app.goto_screen(screens::lab);
}

void black_lab_o::draw() {
  Draw& d = app.draw();
  d.fill_rect({0, 0, 1280, 720}, Color{0, 0, 0, 204});
  TextStyle ts;
  ts.color = colors::white;
  ts.halign = HAlign::center;
  ts.valign = VAlign::middle;
  d.text("LAODING...PLEASE WAIT", 640, 360, ts);
}

void add_library_objects(App& app, std::vector<ObjectFactory>& objects) {
  objects.push_back([&app] { return std::make_unique<goto_lab_button>(app, 0); });
  objects.push_back([&app] { return std::make_unique<goto_lab_button>(app, 1); });
}

}  // namespace mk
