// The tuning's controls on the main screen: the maqam button, the maqam
// switch with the scale picture, and the quarter-tone toggles with their
// marks. The maqam picker screen itself is in tuning/mkamat.h.
#pragma once

#include <vector>

#include "core/button.h"
#include "tuning/mkamat.h"

namespace mk {

// Appends goto_mkamat, mkam_stop and All_Tone_s to the main screen.
void add_tuning_objects(App& app, std::vector<ObjectFactory>& objects);

// The scale picture: releases the one held in `mkamsp` and loads the file
// mkamSelect + "_" + mkamTone + ".png" when both are set (a screen that shows
// it does this when it opens).
void reload_mkam_picture(App& app);
// Draws the scale picture over the keyboard while the switch is on, the
// maqam is chosen and its picture loaded.
void draw_mkam_picture(App& app);

// The maqam button: a finger lifted on it opens the picker, with the Arabic
// interface only.
class goto_mkamat : public Button {
 public:
  explicit goto_mkamat(App& app);
  const char* kind() const override { return "goto_mkamat"; }
  void released_on(int, const TouchPoint&) override;
};

// The maqam switch. On each entry into the main screen with the switch on it
// recognises `mkam` one frame later and applies that maqam one more frame
// later; a finger lifted on it turns the maqam's tuning off (every key
// natural) or on again. It also reloads and draws the scale picture.
class mkam_stop : public Button {
 public:
  explicit mkam_stop(App& app);
  const char* kind() const override { return "mkam_stop"; }
  void create() override;
  void timer(int index) override;
  void released_on(int, const TouchPoint&) override;
  void draw() override;

  enum Timers { kRecognise = 0, kApply = 1 };

 private:
  void recognise();
  void apply();
};

}  // namespace mk
