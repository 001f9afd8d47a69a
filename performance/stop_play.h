// The stop control: ends a playback, a pause or a recording and silences the
// rhythm.
#pragma once

#include "core/app.h"
#include "core/layout.h"

namespace mk {

// What a touch on the stop control does.
void stop_play(App& app);

// StopPlay: reacts to a new touch anywhere inside its circle.
class StopPlay : public AppObject {
 public:
  explicit StopPlay(App& app, Circle circle = layout::main_stop)
      : AppObject(app), circle_(circle) {}
  const char* kind() const override { return "StopPlay"; }
  void create() override;
  void touch_pressed(int, const TouchPoint& p) override;
  void draw() override;

 private:
  Circle circle_;
  PictureId sprite_ = kNoPicture;
};

}  // namespace mk
