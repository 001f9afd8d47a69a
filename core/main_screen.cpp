#include "core/main_screen.h"

#include <cmath>
#include <string>

#include "core/intro.h"
#include "core/keyboard.h"
#include "core/layout.h"
#include "core/navigation.h"
#include "instruments/main_controls.h"
#include "instruments/voices.h"
#include "library/catalogue_stamp.h"
#include "rhythm/main_controls.h"
#include "rhythm/rhythm_catalogue.h"
#include "storage/main_controls.h"
#include "tuning/tuning.h"
#include "performance/main_controls.h"
#include "tuning/main_controls.h"

namespace mk {

void main_draw::create() {
  depth = -100;
  background_ = app.draw().sprite("main_bg");
  if (app.lastmm == 0) stamp_request_ = get_lastupdate(app);
}

void main_draw::async(const AsyncEvent& e) {
  if (e.handle == stamp_request_ && e.kind == AsyncKind::http) handle_lastupdate_reply(app, e);
}

void main_draw::draw() {
  Draw& d = app.draw();
  d.set_background(Color{18, 14, 12, 255}, kNoPicture);
  d.picture(background_, 0, 0);
  TextStyle ts;
  ts.color = Color{245, 230, 200, 255};
  ts.scale = 0.8f;
  ts.valign = VAlign::middle;
  auto at = [&](const Rect& r, const std::string& text, HAlign h = HAlign::center) {
    ts.halign = h;
    float x = h == HAlign::center ? r.x + r.w / 2 : h == HAlign::right ? r.x + r.w : r.x;
    d.text(text, x, r.y + r.h / 2, ts);
  };
  at(layout::main_screen::kSecText, std::to_string(std::lround(app.music_time)) + " Sec");
  at(layout::main_screen::kKeysText, std::to_string(app.counttime) + " Keys");
  at(layout::main_screen::kTitleText, app.select);
  at(layout::main_screen::kInstrumentText, instrument_line(app));
  const std::string& rhythm = rhythm_resource_name(app.ekaaa);
  at(layout::main_screen::kRhythmText, rhythm.empty() ? std::string("-") : rhythm);
  at(layout::main_screen::kMaqamText, maqam_line(app));
}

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
  add([&app] { return std::make_unique<black_fade_in_o_1>(app); });
  return s;
}

}  // namespace mk
