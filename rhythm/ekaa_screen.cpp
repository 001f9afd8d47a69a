/*
 * Draws the rhythm picker and turns its touches into playback and quick-slot changes. The objects
 * hold no references to each other and meet in the fields of App. The page buttons write eqaatpg,
 * which the background uses to pick its picture and the controller to turn a touched cell into a
 * catalogue index. ekaaaSTOP says whether a rhythm was left running: the controller, the toggle
 * and the back button write it, and the toggle's picture follows it.
 */
#include "rhythm/ekaa_screen.h"

#include "core/layout.h"
#include "core/settings.h"
#include "rhythm/rhythm_catalogue.h"
#include "rhythm/rhythm_playback.h"

namespace mk {

namespace rp = layout::rhythm_picker;

namespace {
constexpr int kPages = 4, kPerPage = 30, kCells = 32;
constexpr Color kText{245, 230, 200, 255};
}  // namespace

// Page 2, cell 5 gives 5 + 30 = 35. The grid has 32 cells but a page holds 30, so cells 30 and 31
// give -1, as does the -1 that ekaa_cell_at returns for a miss.
int ekaa_cell_index(int page, int q) {
  if (page < 1 || page > kPages || q < 0 || q >= kPerPage) return -1;
  return q + (page - 1) * kPerPage;
}

int ekaa_cell_at(float x, float y) {
  for (int q = 0; q < kCells; ++q) {
    const Rect r = rp::cell(q);
    if (r.contains_inside(x, y)) return q;
  }
  return -1;
}

// ---- ekaat_o ----

void ekaat_o::create() {
  slot_ = app.draw().sprite("ekaa_slot");
  sele_ = -1;
  build_labels();
}

void ekaat_o::build_labels() { rhythm_name_table(app, app.sel_ekaaa, labels_); }

void ekaat_o::touch_pressed(int, const TouchPoint& p) {
  // The quick slots lie over the ends of the last cells: a touch there is
  // the slot's alone.
  for (int i = 0; i < 4; ++i) {
    const Rect r = rp::slot(i);
    if (r.contains(p.x, p.y)) {
      sele_ = sele_ == i ? -1 : i;
      return;
    }
  }
  // A miss, an inert cell and a bad page all arrive here as -1, so one test covers them.
  const int s = ekaa_cell_index(app.eqaatpg, ekaa_cell_at(p.x, p.y));
  if (s < 0) return;
  start_rhythm(app, s, false);
  // The rhythm now runs from the picker: the toggle shows it and stops it.
  app.ekaaaSTOP = 1;
  if (sele_ >= 0) {
    app.sel_ekaaa[static_cast<size_t>(sele_)] = s;
    write_quick_slot(app, "ekaaa", sele_, s);
    // draw reads only labels_, so the copy must be rebuilt whenever sel_ekaaa changes or the slot
    // would keep its old name.
    build_labels();
    sele_ = -1;
  }
}

void ekaat_o::step() { app.hooks->carry_playback_on(app); }

void ekaat_o::draw() {
  Draw& d = app.draw();
  TextStyle ts;
  ts.color = kText;
  ts.scale = 0.8f;
  ts.halign = HAlign::center;
  ts.valign = VAlign::middle;
  for (int i = 0; i < 4; ++i) {
    const Rect r = rp::slot(i);
    PictureStyle st;
    st.state = sele_ == i ? 1 : 0;
    d.picture(slot_, r.x, r.y, st);
    d.text(labels_[static_cast<size_t>(i)], r.cx(), r.y + r.h / 2, ts);
  }
}

// ---- bg_eqaat_o ----

void bg_eqaat_o::create() {
  depth = -100;
  page_ = app.draw().sprite("ekaa_page");
  page_en_ = app.draw().sprite("ekaa_page_en");
}

void bg_eqaat_o::draw() {
  Draw& d = app.draw();
  d.set_background(Color{18, 14, 12, 255}, kNoPicture);
  PictureStyle st;
  if (app.lang == 2) {
    // Pages count from 1 and picture states from 0: page 4 draws state 3.
    st.state = app.eqaatpg - 1;
    d.picture(page_, 0, 0, st);
  } else {
    d.picture(page_en_, 0, 0, st);
  }
}

// ---- buttons ----

page1_2_o::page1_2_o(App& app) : Button(app, "btn_page_next", rp::kNext) { press_look = true; }

// Page 2 gives 2 % 4 + 1 = 3, and page 4 gives 0 + 1 = 1.
void page1_2_o::pressed_on(int, const TouchPoint&) { app.eqaatpg = app.eqaatpg % kPages + 1; }

page2_1_o1::page2_1_o1(App& app) : Button(app, "btn_page_prev", rp::kPrev) { press_look = true; }

void page2_1_o1::pressed_on(int, const TouchPoint&) {
  // Page 1 wraps to 4, and a value outside 1..4 also lands on 4.
  app.eqaatpg = app.eqaatpg <= 1 || app.eqaatpg > kPages ? kPages : app.eqaatpg - 1;
}

ekaa_stop::ekaa_stop(App& app) : Button(app, "btn_ekaa_stop", rp::kToggle) {}

void ekaa_stop::released_on(int, const TouchPoint&) {
  const SoundId r = rhythm_sound(app, app.ekaaa);
  if (r == kNoSound) return;  // no rhythm (-1) or a number outside the catalogue
  if (app.ekaaaSTOP == 0) {
    app.ekaaaSTOP = 1;
    // A rhythm still looping (started from a quick slot) starts again: it
    // never sounds twice. The gain and pitch it was last given stay with
    // the sound.
    app.sound().stop(r);
    app.ssound_ = app.sound().play(r, true);
  } else {
    app.ekaaaSTOP = 0;
    app.sound().stop_all();
  }
}

void ekaa_stop::draw() {
  // Taken anew at each draw, because a touched cell changes the flag too.
  state = app.ekaaaSTOP == 1 ? 1 : 0;
  Button::draw();
}

stop_eq_o::stop_eq_o(App& app) : Button(app, "btn_stop_all", rp::kStopAll) {}

void stop_eq_o::pressed_on(int, const TouchPoint&) { app.sound().stop_all(); }

ekaa_back::ekaa_back(App& app) : Button(app, "btn_back", rp::kBack) {}

void ekaa_back::released_on(int, const TouchPoint&) {
  // Set so that clear_left_running stops every sound when it is next called.
  app.ekaaaSTOP = 1;
  app.goto_screen(screens::main);
}

void ekaa_back::draw() {
  state = app.lang == 2 ? 1 : 0;
  Button::draw();
}

// The factories capture app by reference, so it must outlive the returned definition.
ScreenDef ekaa_screen(App& app) {
  ScreenDef s{screens::ekaa, {}};
  s.objects.push_back([&app] { return std::make_unique<bg_eqaat_o>(app); });
  s.objects.push_back([&app] { return std::make_unique<ekaat_o>(app); });
  s.objects.push_back([&app] { return std::make_unique<page1_2_o>(app); });
  s.objects.push_back([&app] { return std::make_unique<page2_1_o1>(app); });
  s.objects.push_back([&app] { return std::make_unique<ekaa_stop>(app); });
  s.objects.push_back([&app] { return std::make_unique<stop_eq_o>(app); });
  s.objects.push_back([&app] { return std::make_unique<ekaa_back>(app); });
  return s;
}

}  // namespace mk
