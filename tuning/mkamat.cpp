/*
 * Builds the maqam picker and carries a choice from family to root to tuning. The family button
 * stores `mkamSelect` and stays on the screen; the root button completes the choice, tunes the
 * keys and leaves. Two picture handles in `App` are shared: the screen's background object loads
 * and releases them, the family button replaces one, and the English overlay draws them again. The
 * back button undoes a family choice from the copy taken on entry.
 */
#include "tuning/mkamat.h"

#include "tuning/intonation_screen.h"
#include "tuning/tuning.h"
#include "core/layout.h"

namespace mk {

namespace {

// The index of a family picks its kind here, its box in the layout and its name in
// `kMaqamFamilies`, so the three orders must agree; the roots below follow the same rule with
// `kMaqamRoots`.
constexpr const char* kFamilyKinds[8] = {"Ajam_O", "Nahawend_O", "Hujaz_O", "Kurd_O",
                                         "Rast_O", "Baiati_O",   "Sekah_O", "Saba_O"};
constexpr const char* kRootKinds[7] = {"mkamTone_Do", "mkamTone_Re", "mkamTone_Mi", "mkamTone_Fa",
                                       "mkamTone_Sol", "mkamTone_La", "mkamTone_Si"};

// Replaces a held picture by the file `name` + ".png"; none for an empty name.
void reload(App& app, PictureId& held, const std::string& name) {
  if (held != kNoPicture) app.draw().release_picture(held);
  held = name.empty() ? kNoPicture : app.draw().load_picture(name + ".png");
}

void release(App& app, PictureId& held) {
  if (held != kNoPicture) app.draw().release_picture(held);
  // Emptying the handle makes a second release harmless and keeps a closed screen's picture from
  // being released again by `reload` on the next entry.
  held = kNoPicture;
}

}  // namespace

ScreenDef mkamat_screen(App& app) {
  ScreenDef s{screens::mkamat, {}};
  s.objects.push_back([&app] { return std::make_unique<mkamat_draw>(app); });
  for (int f = 0; f < 8; ++f)
    s.objects.push_back([&app, f] { return std::make_unique<mkam_family_button>(app, f); });
  for (int r = 0; r < 7; ++r)
    s.objects.push_back([&app, r] { return std::make_unique<mkam_root_button>(app, r); });
  s.objects.push_back([&app] { return std::make_unique<mqm_name>(app); });
  s.objects.push_back([&app] { return std::make_unique<mkam_draw_eng>(app); });
  s.objects.push_back([&app] { return std::make_unique<mkam_back>(app); });
  s.objects.push_back([&app] { return std::make_unique<mkam_intonation>(app); });
  return s;
}

void mkamat_draw::create() {
  // Far below the depths 10 to 30 of the overlays and the back button, so that the background does
  // not cover them.
  depth = -100;
  // Must be taken on entry, before a family button overwrites `mkamSelect`, as the back button
  // restores from it.
  app.oldMkam = app.mkamSelect;
  background_ = app.draw().load_picture("Makam_BG.png");
  reload(app, app.mkamSelectsp, app.mkamSelect);
  reload(app, app.mkamTonesp, app.mkamTone);
}

void mkamat_draw::draw() {
  Draw& d = app.draw();
  d.set_background(colors::black, background_);
  d.picture(app.mkamSelectsp, 0, 0);
  d.picture(app.mkamTonesp, 0, 0);
}

void mkamat_draw::destroy() {
  release(app, background_);
  release(app, app.mkamSelectsp);
  release(app, app.mkamTonesp);
}

mkam_family_button::mkam_family_button(App& app, int family) : AppObject(app), family_(family) {
  area = layout::family_button(family);
}

const char* mkam_family_button::kind() const { return kFamilyKinds[family_]; }

void mkam_family_button::released_on(int, const TouchPoint&) {
  Mset_off(app);
  app.mkamSelect = kMaqamFamilies[static_cast<size_t>(family_)];
  reload(app, app.mkamSelectsp, app.mkamSelect);
}

mkam_root_button::mkam_root_button(App& app, int root) : AppObject(app), root_(root) {
  area = layout::root_button(root);
}

const char* mkam_root_button::kind() const { return kRootKinds[root_]; }

void mkam_root_button::released_on(int, const TouchPoint&) {
  app.mkamTone = kMaqamRoots[static_cast<size_t>(root_)];
  // `mkam` is what the main screen's switch recognises on entry, so it must name the same maqam as
  // the one applied here, and the switch must be on, before the screen changes.
  app.mkam = app.mkamSelect + "_" + app.mkamTone;
  app.mkamSTOP = 1;
  apply_maqam(app, app.mkamSelect, app.mkamTone);
  app.goto_screen(screens::main);
}

mkam_back::mkam_back(App& app) : Button(app, "mkam_back", layout::picker_back) { depth = 30; }

void mkam_back::released_on(int, const TouchPoint&) {
  // The family alone is restored: on this screen the root and `mkam` change in the root button,
  // which leaves at once.
  app.mkamSelect = app.oldMkam;
  app.goto_screen(screens::main);
}

void mkam_back::draw() {
  state = app.lang == 2 ? 1 : 0;
  Button::draw();
}

mqm_name::mqm_name(App& app) : Button(app, "mqm_name", Rect{0, 0, 0, 0}) { depth = 10; }

void mqm_name::draw() {
  opacity = app.lang == 1 ? 1.0f : 0.0f;
  Button::draw();
}

// Depth 20 lies between the name overlay at 10 and the back button at 30; the overlay would
// otherwise hide the pictures already drawn with the background.
mkam_draw_eng::mkam_draw_eng(App& app) : AppObject(app) { depth = 20; }

void mkam_draw_eng::draw() {
  if (app.lang != 1) return;
  app.draw().picture(app.mkamSelectsp, 0, 0);
  app.draw().picture(app.mkamTonesp, 0, 0);
}

}  // namespace mk
