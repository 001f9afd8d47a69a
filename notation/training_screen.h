// The training view Training: the keyboard, the player with its pause and
// stop controls, the lane generator and its falling notes, the mode and
// speed controls, the compact status display and the way back.
#pragma once

#include "core/app.h"
#include "core/layout.h"

namespace mk {

// main_draw_training: the screen's controller. On entry it brings the
// performance to rest and stops every sound; on leaving it brings it to rest
// and stops the rhythm. Draws the background and the speed.
class main_draw_training : public AppObject {
 public:
  explicit main_draw_training(App& app) : AppObject(app) { depth = -100; }
  const char* kind() const override { return "main_draw_training"; }
  void create() override;
  void draw() override;
  void destroy() override;

 private:
  PictureId background_ = kNoPicture;
};

// The training screen; `status_display` makes its compact status display
// (the shell's main_draw1 at training_status_placement()).
ScreenDef training_screen(App& app, ObjectFactory status_display);
// Where the training screen's status display draws.
layout::StatusPlacement training_status_placement();

}  // namespace mk
