// The controls the notation and training screens share: the two mode
// controls and the stop control.
#pragma once

#include "core/button.h"

namespace mk {

// The mode a mode control selects: on the notation screen notat1, on any
// other screen notat.
int& notation_mode(App& app);

// auto_o (mode 2) and manual_o (mode 3): a press selects the control's mode
// and restarts the screen. Drawn selected (state 1) while their mode is on.
class mode_control : public Button {
 public:
  mode_control(App& app, const char* sprite, Rect area, int mode);
  void pressed_on(int, const TouchPoint&) override;
  void draw() override;

  const int mode;
};

class auto_o : public mode_control {
 public:
  auto_o(App& app, Rect area) : mode_control(app, "btn_auto", area, 2) {}
  const char* kind() const override { return "auto_o"; }
};

class manual_o : public mode_control {
 public:
  manual_o(App& app, Rect area) : mode_control(app, "btn_manual", area, 3) {}
  const char* kind() const override { return "manual_o"; }
};

// What a press on the stop control does: on the notation screen the staff
// is emptied; then the performance comes to rest and the rhythm stops.
void stop_play11(App& app);

// StopPlay11: the stop control; reacts to a press on itself.
class StopPlay11 : public Button {
 public:
  StopPlay11(App& app, Rect area) : Button(app, "btn_stop_small", area) { press_look = false; }
  const char* kind() const override { return "StopPlay11"; }
  void pressed_on(int, const TouchPoint&) override { stop_play11(app); }
};

}  // namespace mk
