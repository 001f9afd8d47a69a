// The training view Training: the keyboard, the player with its pause and
// stop controls, the lane generator and its falling notes, the mode and
// speed controls, the compact status display and the way back.
#pragma once

#include "core/app.h"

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

ScreenDef training_screen(App& app);

}  // namespace mk
