/*
 * Runs the travelling staff view: a controller prepares the shared playback state, draws the page
 * and tidies up on leaving, while a list of factories supplies the player, keyboard and buttons
 * that share the screen. These objects meet through fields of App: notatplay lets the note symbols
 * travel, notatlist0 and notatlist1 hold the queue, and spedmusic gives the speed. Both lists are
 * emptied on entry and again on leaving, so no entry carries over from one visit to the next.
 */
#include "notation/notat_screen.h"

#include <string>

#include "core/key_labels.h"
#include "core/keyboard.h"
#include "core/layout.h"
#include "core/navigation.h"
#include "library/catalogue_stamp.h"
#include "notation/mode_controls.h"
#include "notation/notat_keyboard.h"
#include "notation/notat_player.h"
#include "notation/smbl.h"
#include "notation/training_controls.h"
#include "performance/player.h"
#include "performance/progress_bar.h"
#include "rhythm/rhythm_playback.h"
#include "tuning/main_controls.h"
#include "tuning/quarter_tone_toggles.h"

namespace mk {

namespace {
constexpr Color kText{245, 240, 225, 255};

void box_text(Draw& d, const std::string& s, const Rect& r) {
  TextStyle ts;
  ts.color = kText;
  ts.scale = 0.9f;
  ts.halign = HAlign::center;
  ts.valign = VAlign::middle;
  d.text(s, static_cast<float>(r.cx()), static_cast<float>(r.cy()), ts);
}
}  // namespace

void main_draw_notat::create() {
  // Symbols move only while this is 1, and by-hand mode sets it to 0 when one reaches the reading
  // line. Without the reset, a visit that ended on a waiting note could leave the next one
  // standing still.
  app.notatplay = 1;
  app.notatlist0.clear();
  app.notatlist1.clear();
  app.sadaa = 1500;
  background_ = app.draw().sprite("notat_bg");
  pause_ = app.draw().sprite("btn_pause_small");
  reload_mkam_picture(app);
  if (app.lastmm == 0) get_lastupdate(app);
}

// The pause indicator blinks while paused (however the pause came).
void main_draw_notat::step() {
  if (app.pouse != 1) {
    app.PuKP = 1;
    blink_ = 0;
  } else if (++blink_ >= kBlinkFrames) {
    blink_ = 0;
    // With PuKP at 1 when the pause begins, the indicator vanishes on the 20th paused frame and
    // returns on the 40th; draw uses PuKP directly as the picture's opacity.
    app.PuKP = app.PuKP == 1 ? 0 : 1;
  }
}

void main_draw_notat::draw() {
  Draw& d = app.draw();
  d.set_background(colors::black, background_);
  draw_key_marks(app);
  box_text(d, std::to_string(app.spedmusic) + "%", layout::notation::kSpeedText);
  box_text(d, app.select, layout::notation::kTitleText);
  PictureStyle st;
  st.opacity = static_cast<float>(app.PuKP);
  const Rect& p = layout::notation::kPause;
  d.picture(pause_, static_cast<float>(p.x), static_cast<float>(p.y), st);
  draw_mkam_picture(app);
  draw_progress_bar(app, static_cast<float>(layout::main_bar_y),
                    static_cast<float>(layout::main_bar_text_y));
  draw_key_labels(app);
}

void main_draw_notat::destroy() {
  stop_key(app);
  stop_rhythm_sound(app);
  app.notatlist0.clear();
  app.notatlist1.clear();
}

ScreenDef notat_screen(App& app) {
  namespace L = layout::notation;
  ScreenDef s{screens::notat, {}};
  auto add = [&](auto make) { s.objects.push_back(make); };
  add([&app] { return std::make_unique<main_draw_notat>(app); });
  add([&app] { return std::make_unique<play_notat>(app); });
  add([&app] { return std::make_unique<Keis_Control_Notat>(app); });
  add([&app] { return std::make_unique<auto_o>(app, L::kAuto); });
  add([&app] { return std::make_unique<manual_o>(app, L::kManual); });
  add([&app] { return std::make_unique<StopPlay11>(app, L::kStop); });
  add([&app] { return std::make_unique<back_main_o>(app, L::kBack); });
  // The training view's speed buttons: a press stops the song, holding one
  // moves the speed by 1 a frame.
  add([&app] {
    // The constructor places the button at the training screen's area, so the staff's own area
    // must replace it before the button is handed over.
    auto o = std::make_unique<spd_down_o>(app);
    o->area = L::kStaffSpeedDown;
    return o;
  });
  add([&app] {
    auto o = std::make_unique<spd_up_o>(app);
    o->area = L::kStaffSpeedUp;
    return o;
  });
  return s;
}

}  // namespace mk
