// The voice recorder's takes mysongs_r: up to 16 saved takes in a 4 x 4 grid
// (slot 0 top right); a tap plays one over the song it was sung over, stop
// halts it and keeps it selected, delete removes the selected take at once.
#pragma once

#include <array>
#include <string>

#include "core/button.h"
#include "voice/voice_service.h"

namespace mk {

class mysongs_o : public AppObject {
 public:
  explicit mysongs_o(App& app) : AppObject(app) { depth = -100; }
  const char* kind() const override { return "mysongs_o"; }
  void create() override;
  void touch_pressed(int, const TouchPoint& p) override;
  void step() override;
  void draw() override;
  void destroy() override;

  void tap_slot(int n);
  void stop_button();
  void delete_button();

  std::array<std::string, kTakeSlots> str;
  std::array<std::string, kTakeSlots> son;
  int PLAY = 0;
  int PLAYsel = -1;

 private:
  void delete_slot(int n);

  PictureId bg_ = kNoPicture, hi_ = kNoPicture, stop_ = kNoPicture, delete_ = kNoPicture;
};

// back_recsongs_o: back to the recorder.
class back_recsongs_o : public Button {
 public:
  explicit back_recsongs_o(App& app);
  const char* kind() const override { return "back_recsongs_o"; }
  void released_on(int, const TouchPoint&) override;
  void draw() override;  // its picture follows the language
};

ScreenDef mysongs_screen(App& app);

}  // namespace mk
