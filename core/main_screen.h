// The main screen main_r: the keyboard and its controller main_draw, and the
// compact status display main_draw1 of the screens that show the keyboard
// without the sliders and the quick slots.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/layout.h"

namespace mk {

// The four sliders: 0 instrument volume, 1 rhythm volume, 2 rhythm speed,
// 3 playback speed. f is the value's fraction of its range; the value from
// a touch at height y is what the slider takes when dragged there.
double slider_fraction(const AppState& s, int n);
void set_slider_from_y(App& app, int n, double y);
// The label a slider shows.
std::string slider_label(const AppState& s, int n);

// main_draw: the main screen's controller. Status texts, the four sliders,
// the rhythm and instrument quick slots.
class main_draw : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "main_draw"; }
  void create() override;
  void touch_pressed(int touch, const TouchPoint& p) override;
  void touch_held(int touch, const TouchPoint& p) override;
  void touch_released(int touch, const TouchPoint& p) override;
  void async(const AsyncEvent& e) override;
  void draw() override;

  static constexpr int kNone = -1;
  int grabbed() const { return grabbed_; }
  int rhythm_highlight() const { return rhythm_hl_; }
  int main_highlight() const { return main_hl_; }
  int second_highlight() const { return second_hl_; }
  const std::array<std::string, 4>& rhythm_labels() const { return rhythm_labels_; }
  const std::array<std::string, 4>& instrument_labels() const { return instrument_labels_; }

  // The speed lock message, shown on a press on the playback-speed slider
  // during a playback.
  static constexpr const char* kSpeedLocked = "يجب ايقاف العزف للتحكم في سرعة العزف";

 private:
  bool press_slider(int touch, const TouchPoint& p);
  bool press_rhythm_slot(const TouchPoint& p);
  bool press_instrument_slot(const TouchPoint& p);
  void draw_sliders();
  void draw_slots();

  Handle stamp_request_ = kNoHandle;
  PictureId background_ = kNoPicture, handle_ = kNoPicture, slot_ = kNoPicture;
  int grabbed_ = kNone, grab_touch_ = -1;
  int rhythm_hl_ = kNone, main_hl_ = kNone, second_hl_ = kNone;
  std::array<std::string, 4> rhythm_labels_, instrument_labels_;
};

// main_draw_over: what the main screen draws over its other controls: the
// key labels over the keys and the new-songs badge on the library button.
class main_draw_over : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "main_draw_over"; }
  void create() override;
  void draw() override;

 private:
  PictureId badge_ = kNoPicture;
};

// main_draw1: the compact status display. When created it asks for the
// catalogue stamp again while there is none and reloads the scale picture;
// it draws the 25 quarter-tone flags on a row, the length, the song title,
// the play and pause pictures, the scale picture, the progress bar and the
// key labels. No touch handling. Empty rectangles are not drawn (a screen
// whose play control draws itself leaves play and pause empty).
class main_draw1 : public AppObject {
 public:
  using Placement = layout::StatusPlacement;
  explicit main_draw1(App& app) : AppObject(app) { depth = 30; }
  main_draw1(App& app, Placement where) : AppObject(app), where_(where) { depth = 30; }
  const char* kind() const override { return "main_draw1"; }
  void create() override;
  void async(const AsyncEvent& e) override;
  void draw() override;

 private:
  Placement where_;
  Handle stamp_request_ = kNoHandle;
  PictureId white_mark_ = kNoPicture, black_mark_ = kNoPicture;
  PictureId play_ = kNoPicture, pause_ = kNoPicture;
};

ScreenDef main_screen(App& app);

}  // namespace mk
