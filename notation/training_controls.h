// The training screen's own controls: the speed buttons, the mode buttons,
// the stop controls (one also clears the falling notes), and the way back.
#pragma once

#include "core/button.h"
#include "core/layout.h"

namespace mk {

// Stops the song as the training screen's controls do: stop_key, the
// rhythm's sound, and a rhythm left running from the picker.
void training_stop_song(App& app);

// spd_up_o / spd_down_o: a new press stops the song; while held, spedmusic
// moves by 1 a frame, up to 200 or down to 5. The new speed applies from
// the next start.
class spd_up_o : public Button {
 public:
  explicit spd_up_o(App& app) : Button(app, "btn_speed_up", layout::training::kSpeedUp) { press_look = true; }
  const char* kind() const override { return "spd_up_o"; }
  void pressed_on(int, const TouchPoint&) override;
  void held_on(int touch, const TouchPoint& p) override;
};

class spd_down_o : public Button {
 public:
  explicit spd_down_o(App& app) : Button(app, "btn_speed_dn", layout::training::kSpeedDown) {
    press_look = true;
  }
  const char* kind() const override { return "spd_down_o"; }
  void pressed_on(int, const TouchPoint&) override;
  void held_on(int touch, const TouchPoint& p) override;
};

// The mode buttons auto_o (notat 2) and manual_o (notat 3) of the training
// screen: a press sets notat and restarts the screen; the button of the
// current mode shows its selected picture.
class training_mode_o : public Button {
 public:
  training_mode_o(App& app, int mode);
  const char* kind() const override { return mode_ == 2 ? "auto_o" : "manual_o"; }
  void pressed_on(int, const TouchPoint&) override;
  void draw() override;

 private:
  int mode_;
};

// StopPlay11 on the training screen: a new touch inside its circle stops the
// song and removes every falling note.
class training_StopPlay11 : public AppObject {
 public:
  explicit training_StopPlay11(App& app) : AppObject(app) {}
  const char* kind() const override { return "StopPlay11"; }
  void create() override;
  void touch_pressed(int, const TouchPoint& p) override;
  void draw() override;

 private:
  PictureId sprite_ = kNoPicture;
};

// StopPlay1 on the training screen: a new touch within the main screen's
// stop circle stops the song; the falling notes stay. It has no picture.
class training_StopPlay1 : public AppObject {
 public:
  explicit training_StopPlay1(App& app) : AppObject(app) {}
  const char* kind() const override { return "StopPlay1"; }
  void touch_pressed(int, const TouchPoint& p) override;
};

// back_training: a lift on it opens the main screen.
class back_training : public Button {
 public:
  explicit back_training(App& app) : Button(app, "btn_back", layout::training::kBack) {}
  const char* kind() const override { return "back_training"; }
  void released_on(int, const TouchPoint&) override;
  void draw() override;  // its picture follows the language
};

}  // namespace mk
