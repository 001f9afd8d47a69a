/*
 * Builds the main screen's object list and runs its sliders, quick slots and status texts, plus a
 * compact status display for other screens with the keyboard. Settings live in the shared app
 * state; the drawing objects keep just pictures, labels, slot highlights, the slider grab and a
 * pending request. A press is offered to sliders, rhythm slots and instrument slots in turn, and a
 * grabbed slider then follows its touch until release. Drawing reads the app state afresh, so
 * changes made elsewhere show up without a notification.
 */
#include "core/main_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/intro.h"
#include "core/key_labels.h"
#include "core/keyboard.h"
#include "core/layout.h"
#include "core/navigation.h"
#include "instruments/main_controls.h"
#include "instruments/voices.h"
#include "library/catalogue_stamp.h"
#include "library/main_controls.h"
#include "notation/main_controls.h"
#include "notation/training_main_controls.h"
#include "performance/main_controls.h"
#include "performance/progress_bar.h"
#include "rhythm/main_controls.h"
#include "rhythm/rhythm_catalogue.h"
#include "rhythm/rhythm_playback.h"
#include "storage/main_controls.h"
#include "tuning/main_controls.h"
#include "tuning/tuning.h"
#include "voice/main_controls.h"

namespace mk {

namespace ms = layout::main_screen;

namespace {

constexpr Color kText{245, 230, 200, 255};
// c = clamp((235 - y) / 120, 0, 1): the touch's height on a slider track.
double track_height(double y) {
  // The track runs upwards: y 235 gives 0, 175 gives 0.5 and 115 gives 1. Touches beyond either
  // end are clamped, so a finger may overshoot.
  return std::clamp((ms::kHandleTopMin - y) / (ms::kHandleTopMin - ms::kHandleTopMax), 0.0, 1.0);
}

void centred_text(Draw& d, const std::string& text, const Rect& r, float scale, Color c,
                  HAlign h = HAlign::center) {
  TextStyle ts;
  ts.color = c;
  ts.scale = scale;
  ts.halign = h;
  ts.valign = VAlign::middle;
  const float x = h == HAlign::center ? r.x + r.w / 2 : h == HAlign::right ? r.x + r.w : r.x;
  d.text(text, x, r.y + r.h / 2, ts);
}

// The last slot (3 wins over 0) whose value is v; none when no slot holds it.
int last_slot_holding(const std::array<int, 4>& slots, int v) {
  int found = main_draw::kNone;
  for (int i = 0; i < 4; ++i)
    if (slots[static_cast<size_t>(i)] == v) found = i;
  return found;
}

}  // namespace

// Inverse of set_slider_from_y, so both must change together. The result isn't clamped: a
// spedmusic of 170 gives 1.2, and draw_sliders limits it for the picture.
double slider_fraction(const AppState& s, int n) {
  switch (n) {
    case 0: return s.S_vol;
    case 1: return s.E_vol / 100;
    case 2: return (s.ES_vol - 0.8) / 0.4;
    case 3: return (s.spedmusic - 50) / 100.0;
    default: return 0;
  }
}

void set_slider_from_y(App& app, int n, double y) {
  const double c = track_height(y);
  switch (n) {
    case 0: app.S_vol = c; break;
    case 1: set_rhythm_volume(app, 100 * c); break;
    case 2: set_rhythm_speed(app, 0.8 + 0.4 * c); break;
    // Rounded to a whole number from 50 to 150; c = 0.25 gives 75.
    case 3: app.spedmusic = static_cast<int>(std::lround(50 + 100 * c)); break;
    default: break;
  }
}

std::string slider_label(const AppState& s, int n) {
  switch (n) {
    case 0: return std::to_string(std::lround(s.S_vol * 100));
    case 1: return std::to_string(std::lround(s.E_vol));
    case 2: return std::to_string(rhythm_speed_percent(s.ES_vol));
    case 3: return std::to_string(s.spedmusic);
    default: return {};
  }
}

// ---- main_draw ----

void main_draw::create() {
  // Far below main_draw_over's 30, so the background lies under the other controls.
  depth = -100;
  Draw& d = app.draw();
  background_ = d.sprite("main_bg");
  handle_ = d.sprite("slider_handle");
  slot_ = d.sprite("slot");
  // The handle is kept so that async can recognise the reply to this request.
  if (app.lastmm == 0) stamp_request_ = get_lastupdate(app);
  // The scale picture is reloaded by the maqam switch (mkam_stop) as it is
  // created on this screen.
  grabbed_ = kNone;
  grab_touch_ = -1;
  main_hl_ = last_slot_holding(app.sel_tone, catalogue_position(app.snd));
  second_hl_ = app.nagmteen.empty() ? kNone
                                    : last_slot_holding(app.sel_tone, catalogue_position(app.nagmteen));
  // No catalogue position (-1) never matches a slot: slot values are 0..14.
  if (catalogue_position(app.snd) < 0) main_hl_ = kNone;
  if (!app.nagmteen.empty() && catalogue_position(app.nagmteen) < 0) second_hl_ = kNone;
  // Slots hold rhythm numbers counted from kFirstRhythmNumber, so the offset comes off before
  // comparing. A smaller number means no slot can match.
  rhythm_hl_ = app.ekaaa < kFirstRhythmNumber ? kNone
                                              : last_slot_holding(app.sel_ekaaa, app.ekaaa - kFirstRhythmNumber);
  // Both label tables are filled here and merely read while drawing; a slot changed later needs
  // them filled again.
  rhythm_name_table(app, app.sel_ekaaa, rhythm_labels_);
  instrument_name_table(app, instrument_labels_);
}

void main_draw::async(const AsyncEvent& e) {
  if (e.handle == stamp_request_ && e.kind == AsyncKind::http) handle_lastupdate_reply(app, e);
}

// Returns true when the press is used up, even if nothing was grabbed. The grab box is the
// handle's 40 units plus 15 above and below: at fraction 0.5 the top is 175 and y from 160 to 230
// counts.
bool main_draw::press_slider(int touch, const TouchPoint& p) {
  for (int n = 0; n < 4; ++n) {
    const double x = ms::kSliderX[static_cast<size_t>(n)];
    if (p.x < x || p.x > x + ms::kSliderW) continue;
    const double top = ms::kHandleTopMin - 120 * slider_fraction(app, n);
    if (p.y < top - 15 || p.y > top + 40 + 15) continue;
    // While PKS is nonzero the speed can't be changed: the press shows the message and is consumed
    // without a grab.
    if (n == 3 && app.PKS != 0) {
      app.pf.dialogs.message(kSpeedLocked);
      return true;
    }
    // Grabbing alone changes no value; the first touch_held does, taking the finger's y as the
    // handle's top. Pressing at y 190 on a handle at 175 thus moves 0.5 to 0.375. A second touch
    // on a handle takes over the grab.
    grabbed_ = n;
    grab_touch_ = touch;
    return true;
  }
  return false;
}

bool main_draw::press_rhythm_slot(const TouchPoint& p) {
  for (int i = 0; i < 4; ++i) {
    if (!ms::rhythm_slot(i).contains(p.x, p.y)) continue;
    // Tapping the lit slot stops its rhythm. Tapping another moves the highlight only if
    // start_rhythm succeeds, so a failed start leaves the old one lit.
    if (rhythm_hl_ == i) {
      stop_rhythm(app);
      rhythm_hl_ = kNone;
    } else if (start_rhythm(app, app.sel_ekaaa[static_cast<size_t>(i)], true)) {
      rhythm_hl_ = i;
    }
    return true;
  }
  return false;
}

bool main_draw::press_instrument_slot(const TouchPoint& p) {
  for (int i = 0; i < 4; ++i) {
    if (!ms::instrument_slot(i).contains(p.x, p.y)) continue;
    // A slot already sounding as main or second voice swallows the press unchanged.
    if (i == main_hl_ || i == second_hl_) return true;
    // A successful choice ends the dual voice: the name and its highlight are cleared together. On
    // failure both voices and highlights stay as they were.
    if (select_instrument(app, app.sel_tone[static_cast<size_t>(i)], false)) {
      main_hl_ = i;
      app.nagmteen.clear();
      second_hl_ = kNone;
    }
    return true;
  }
  return false;
}

void main_draw::touch_pressed(int touch, const TouchPoint& p) {
  if (press_slider(touch, p)) return;
  if (press_rhythm_slot(p)) return;
  press_instrument_slot(p);
}

void main_draw::touch_held(int touch, const TouchPoint& p) {
  // Other fingers, such as those playing keys, can't move the slider.
  if (grabbed_ != kNone && touch == grab_touch_) set_slider_from_y(app, grabbed_, p.y);
}

void main_draw::touch_released(int touch, const TouchPoint&) {
  if (touch == grab_touch_) {
    grabbed_ = kNone;
    grab_touch_ = -1;
  }
}

void main_draw::draw_sliders() {
  Draw& d = app.draw();
  for (int n = 0; n < 4; ++n) {
    centred_text(d, slider_label(app, n), ms::slider_value(n), 0.7f, kText);
    PictureStyle st;
    // Dimmed under the same condition that makes press_slider refuse the grab.
    if (n == 3 && app.PKS != 0) st.opacity = 0.6f;
    // Keeps the handle on its track when the value is out of range: a spedmusic of 170 draws at
    // the top end while the label still reads 170.
    const double f = std::clamp(slider_fraction(app, n), 0.0, 1.0);
    d.picture(handle_, static_cast<float>(ms::kSliderX[static_cast<size_t>(n)]),
              static_cast<float>(ms::kHandleTopMin - 120 * f), st);
  }
}

void main_draw::draw_slots() {
  Draw& d = app.draw();
  // The dual-voice button switches the second voice off without leaving the
  // screen: its slot's highlight goes with it.
  if (app.nagmteen.empty()) second_hl_ = kNone;
  for (int i = 0; i < 4; ++i) {
    PictureStyle st;
    const Rect r = ms::rhythm_slot(i);
    st.state = rhythm_hl_ == i ? 1 : 0;
    d.picture(slot_, r.x, r.y, st);
    centred_text(d, rhythm_labels_[static_cast<size_t>(i)], r, 0.8f, kText);
  }
  for (int i = 0; i < 4; ++i) {
    PictureStyle st;
    const Rect r = ms::instrument_slot(i);
    // Two slots can be lit at once, one for each voice.
    st.state = (main_hl_ == i || second_hl_ == i) ? 1 : 0;
    d.picture(slot_, r.x, r.y, st);
    centred_text(d, instrument_labels_[static_cast<size_t>(i)], r, 0.8f, kText);
  }
}

void main_draw::draw() {
  Draw& d = app.draw();
  d.set_background(Color{18, 14, 12, 255}, kNoPicture);
  d.picture(background_, 0, 0);
  centred_text(d, std::to_string(std::lround(app.music_time)) + " Sec", ms::kSecText, 0.8f, kText);
  centred_text(d, std::to_string(app.counttime) + " Keys", ms::kKeysText, 0.8f, kText);
  centred_text(d, app.select, ms::kTitleText, 0.8f, kText);
  centred_text(d, instrument_line(app), ms::kInstrumentText, 0.8f, kText);
  const std::string& rhythm = rhythm_resource_name(app.ekaaa);
  centred_text(d, rhythm.empty() ? std::string("-") : rhythm, ms::kRhythmText, 0.8f, kText);
  centred_text(d, maqam_line(app), ms::kMaqamText, 0.8f, kText);
  draw_sliders();
  draw_slots();
}

// ---- main_draw_over ----

void main_draw_over::create() {
  depth = 30;  // over the keys, the scale picture and the screen buttons
  badge_ = app.draw().sprite("badge");
}

void main_draw_over::draw() {
  draw_key_labels(app);
  if (app.lastmm == 1) app.draw().picture(badge_, ms::kBadge.x, ms::kBadge.y);
}

// ---- main_draw1 ----

void main_draw1::create() {
  Draw& d = app.draw();
  white_mark_ = d.sprite("qt_mark_white");
  black_mark_ = d.sprite("qt_mark_black");
  play_ = d.sprite("btn_play");
  pause_ = d.sprite("btn_pause");
  if (app.lastmm == 0) stamp_request_ = get_lastupdate(app);
  // Loaded here because this object draws the scale picture itself in draw.
  reload_mkam_picture(app);
}

void main_draw1::async(const AsyncEvent& e) {
  if (e.handle == stamp_request_ && e.kind == AsyncKind::http) handle_lastupdate_reply(app, e);
}

void main_draw1::draw() {
  Draw& d = app.draw();
  for (int n = 1; n <= kKeys; ++n) {
    // Flags count from 1, so flag 1 sits exactly at marks_x; with the default placement flag 3 is
    // centred at 690. Unset flags leave their place empty.
    if (tonekey_sub(app, n) != 1) continue;
    const PictureId mark = is_black_key(key_of_flag(n)) ? black_mark_ : white_mark_;
    const float cx = static_cast<float>(where_.marks_x + where_.marks_step * (n - 1));
    // Positions name the mark's centre, while pictures are placed by their top-left corner.
    d.picture(mark, cx - d.picture_width(mark) / 2, static_cast<float>(where_.marks_y) - d.picture_height(mark) / 2);
  }
  centred_text(d, std::to_string(std::lround(app.music_time)) + " ", where_.length, 0.8f, kText,
               HAlign::left);
  centred_text(d, app.select, where_.title, 0.8f, kText);
  // A zero width, the default placement, means the screen has no such picture here.
  if (where_.play.w > 0) {
    PictureStyle st;
    st.state = app.PKS;
    d.picture(play_, where_.play.x, where_.play.y, st);
  }
  if (where_.pause.w > 0) {
    PictureStyle st;
    st.opacity = static_cast<float>(app.PuKP);
    d.picture(pause_, where_.pause.x, where_.pause.y, st);
  }
  draw_mkam_picture(app);
  draw_progress_bar(app, static_cast<float>(where_.bar_y), static_cast<float>(where_.bar_text_y));
  draw_key_labels(app);
}

// The list holds factories, not objects: nothing is constructed until they are called. They
// capture app by reference, so it must outlive the returned definition.
ScreenDef main_screen(App& app) {
  ScreenDef s{screens::main, {}};
  auto add = [&](auto make) { s.objects.push_back(make); };
  add([&app] { return std::make_unique<main_draw>(app); });
  add([&app] { return std::make_unique<Keis_Control>(app); });
  add([&app] { return std::make_unique<goto_Tone>(app, layout::main_screen::kGotoTone.r); });
  add_player_objects(app, s.objects);
  add_tuning_objects(app, s.objects);
  add_rhythm_objects(app, s.objects);
  add_instrument_objects(app, s.objects);
  add_song_objects(app, s.objects);
  add_notation_objects(app, s.objects);
  add_training_objects(app, s.objects);
  add_voice_objects(app, s.objects);
  add_library_objects(app, s.objects);
  add([&app] { return std::make_unique<main_draw_over>(app); });
  add([&app] { return std::make_unique<black_fade_in_o_1>(app); });
  return s;
}

}  // namespace mk
