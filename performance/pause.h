// The pause control: pauses a playback and resumes it where it was.
#pragma once

#include "core/app.h"
#include "core/layout.h"

namespace mk {

// The pause event: when playing, releases the player's notes and holds the
// playback at its elapsed time. False when there was nothing to pause.
bool pause_event(App& app);
// The resume event: when paused, goes on from the held elapsed time. False
// when nothing was paused.
bool resume_event(App& app);
// What a lift on the pause control does: pause, or else resume.
void pause_touch(App& app);

// Pouse: the pause control. Reacts to a finger lifted anywhere inside its
// circle; its icon is drawn at opacity PuKP, which blinks (0 and 1 every 20
// frames) while paused.
class Pouse : public AppObject {
 public:
  explicit Pouse(App& app, Circle circle = layout::main_pause)
      : AppObject(app), circle_(circle) {}
  const char* kind() const override { return "Pouse"; }
  void create() override;
  void touch_released(int, const TouchPoint& p) override;
  void timer(int index) override;
  void step() override;
  void draw() override;

 private:
  Circle circle_;
  PictureId sprite_ = kNoPicture;
};

}  // namespace mk
