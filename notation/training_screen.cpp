/*
 * Assembles the falling-note training screen and brings playback to rest on both entry and exit.
 * The controller itself draws just the background and the speed; playing, note generation and key
 * handling belong to the other objects in the list. Those objects find each other through the
 * runtime and App's fields, and the caller supplies the status display as a factory.
 */
#include "notation/training_screen.h"

#include <string>

#include "core/keyboard.h"
#include "core/layout.h"
#include "notation/training_controls.h"
#include "notation/training_view.h"
#include "performance/pause.h"
#include "performance/player.h"
#include "rhythm/rhythm_playback.h"

namespace mk {

namespace lt = layout::training;

namespace {
constexpr Color kSpeedColor{120, 230, 160, 255};
}  // namespace

layout::StatusPlacement training_status_placement() {
  layout::StatusPlacement p;
  p.marks_x = lt::kMarksX;
  p.marks_y = lt::kMarksY;
  p.marks_step = lt::kMarksStep;
  p.length = lt::kLengthText;
  p.title = lt::kTitleText;
  p.play = {};   // the play and pause controls draw themselves
  p.pause = {};
  p.bar_y = lt::kBarY;
  p.bar_text_y = lt::kBarTextY;
  return p;
}

void main_draw_training::create() {
  background_ = app.draw().sprite("training_bg");
  stop_key(app);
  // stop_key ends the song first, then whatever is still sounding from the previous screen is
  // silenced.
  app.sound().stop_all();
}

void main_draw_training::draw() {
  Draw& d = app.draw();
  d.picture(background_, 0, 0);
  TextStyle ts;
  ts.color = kSpeedColor;
  ts.halign = HAlign::center;
  ts.valign = VAlign::middle;
  d.text(std::to_string(app.spedmusic), static_cast<float>(lt::kSpeedText.cx()),
         static_cast<float>(lt::kSpeedText.cy()), ts);
}

void main_draw_training::destroy() {
  stop_key(app);
  stop_rhythm_sound(app);
}

ScreenDef training_screen(App& app, ObjectFactory status_display) {
  ScreenDef s{screens::training, {}};
  auto add = [&](auto make) { s.objects.push_back(make); };
  add([&app] { return std::make_unique<main_draw_training>(app); });
  add([&app] { return std::make_unique<Keis_Control>(app); });
  add([&app] { return std::make_unique<play>(app, layout::training_play); });
  add([&app] { return std::make_unique<Pouse>(app, layout::training_pause); });
  add([&app] { return std::make_unique<training_StopPlay11>(app); });
  add([&app] { return std::make_unique<training_StopPlay1>(app); });
  // The player's notes reach the lanes through this generator, which is looked up in the runtime;
  // with none on the screen, a handed note is dropped.
  add([&app] { return std::make_unique<object199main_gen>(app); });
  // One class serves both modes: 2 makes auto_o and 3 makes manual_o.
  add([&app] { return std::make_unique<training_mode_o>(app, 2); });
  add([&app] { return std::make_unique<training_mode_o>(app, 3); });
  add([&app] { return std::make_unique<spd_up_o>(app); });
  add([&app] { return std::make_unique<spd_down_o>(app); });
  add([&app] { return std::make_unique<back_training>(app); });
  add(std::move(status_display));
  return s;
}

}  // namespace mk
