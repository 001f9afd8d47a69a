// The staff notation view notat_r: plays the current song and writes it on
// a staff as it goes, by itself or waiting for the learner's keys.
#pragma once

#include "core/app.h"

namespace mk {

// main_draw_notat: the screen's controller. On creation it sets up the
// staff (empty queue, release time 1500), reloads the scale picture and,
// while there is no catalogue stamp, asks for it (the reply is not used
// here). Draws the background, the quarter-tone marks, the speed, the
// title, the pause indicator, the scale picture, the progress bar and the
// key labels. Leaving the screen empties the queue.
class main_draw_notat : public AppObject {
 public:
  explicit main_draw_notat(App& app) : AppObject(app) { depth = 30; }
  const char* kind() const override { return "main_draw_notat"; }
  void create() override;
  void step() override;
  void draw() override;
  void destroy() override;

  static constexpr int kBlinkFrames = 20;

 private:
  PictureId background_ = kNoPicture, pause_ = kNoPicture;
  int blink_ = 0;
};

ScreenDef notat_screen(App& app);

}  // namespace mk
