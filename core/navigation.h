// The generic navigation buttons.
#pragma once

#include "core/button.h"

namespace mk {

// Opens the main screen and stops all sounds.
class back_main_o : public Button {
 public:
  explicit back_main_o(App& app, Rect area);
  const char* kind() const override { return "back_main_o"; }
  void released_on(int, const TouchPoint&) override;
  void draw() override;  // its picture follows the language
};

// Opens the instrument picker.
class goto_Tone : public Button {
 public:
  explicit goto_Tone(App& app, Rect area);
  const char* kind() const override { return "goto_Tone"; }
  void released_on(int, const TouchPoint&) override;
};

// Opens the screen kept in roomcomefrom; the main screen when there is none.
class back : public Button {
 public:
  explicit back(App& app, Rect area);
  const char* kind() const override { return "back"; }
  void released_on(int, const TouchPoint&) override;
  void draw() override;  // its picture follows the language
};

}  // namespace mk
