// The instrument picker screen Tone: 15 instrument buttons that choose the
// main or (with nagmteenflag 1) the second voice and preview it, the four
// instrument quick slots, and the way back to the main screen. A running
// playback goes on with the background player.
#pragma once

#include <array>
#include <string>

#include "core/button.h"
#include "instruments/catalogue.h"

namespace mk {

// tone_draw: the screen's background, the quick slots and their labels. Any
// press on a slot selects it (or deselects the selected one); a press on an
// instrument button while a slot is selected stores the button's position in
// that slot ("quvi2.ini", section "tone", "sel0".."sel3") and deselects it.
class tone_draw : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "tone_draw"; }
  void create() override;
  void touch_pressed(int, const TouchPoint& p) override;
  void draw() override;
  void destroy() override;

  static constexpr int kNone = -1;
  int selected() const { return selected_; }
  const std::array<std::string, 4>& labels() const { return labels_; }

 private:
  PictureId background_ = kNoPicture, slot_ = kNoPicture;
  int selected_ = kNone;
  std::array<std::string, 4> labels_;
};

// The sound an instrument's preview plays: its key-1 sound.
SoundId preview_sound(App& app, const Instrument& row);

// One instrument button (Piano_o .. Toud_o) for catalogue position p: a
// press chooses the row for the voice being chosen and, when no playback
// runs, previews it one frame later (looping for a sustained row); a lift
// anywhere fades a looping preview out over sadaa.
class tone_button : public Button {
 public:
  tone_button(App& app, int position);
  const char* kind() const override;
  void pressed_on(int, const TouchPoint&) override;
  void touch_released(int, const TouchPoint&) override;
  void timer(int index) override;
  void draw() override;

 private:
  const Instrument& row_;
};

// The back control: one frame after a release on it, stops the preview
// sounds of all 15 rows and opens the main screen.
class tone_back : public Button {
 public:
  explicit tone_back(App& app);
  const char* kind() const override { return "tone_back"; }
  void released_on(int, const TouchPoint&) override;
  void timer(int index) override;
  void draw() override;
};

ScreenDef tone_screen(App& app);

}  // namespace mk
