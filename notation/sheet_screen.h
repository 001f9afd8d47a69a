// The sheet notation view notat2_r: a downloaded notation sheet cut into its
// ten staff rows, laid end to end as one long staff and scrolled from right
// to left at an adjustable speed. The screen plays no sound of its own; the
// keyboard under the staff plays as on the main screen.
#pragma once

#include "core/button.h"

namespace mk {

namespace sheet_view {
// A staff row of the sheet picture: 793 x 100 with its top at 78 + 105 j.
inline constexpr int kRows = 10, kRowsPerStrip = 5;
inline constexpr double kRowW = 793, kRowH = 100, kRowTop = 78, kRowStep = 105;
inline constexpr int kStripW = 4096, kStripH = 100;
inline constexpr double kScale = 1.7, kStripY = 170;
inline constexpr double kSecondStrip = 3965 * kScale;  // stpaper2
inline constexpr double kEnd = 14580;                   // tttt at the end
inline constexpr double kSpeedMin = 1, kSpeedMax = 10;
}  // namespace sheet_view

// The sheet's path in the app's storage: linknotat2 as a storage path, or
// as a real path inside the storage folder (as the library sets it). ""
// for anything else.
std::string sheet_storage_path(App& app);

// A strip: rows first .. first + 4 of a picture side by side on a clear
// transparent canvas (kNoPicture when there is no picture).
PictureId build_sheet_strip(App& app, PictureId sheet, int first_row);

// main_draw_notat2: the screen's controller: builds the strips, scrolls,
// handles the speed, play and stop areas, draws.
class main_draw_notat2 : public AppObject {
 public:
  explicit main_draw_notat2(App& app) : AppObject(app) { depth = 40; }
  const char* kind() const override { return "main_draw_notat2"; }
  void create() override;
  void touch_pressed(int, const TouchPoint& p) override;
  void step() override;
  void draw() override;
  void destroy() override;

  PictureId notatpaper = kNoPicture, notatpaper1 = kNoPicture;
  static constexpr double stpaper2 = sheet_view::kSecondStrip;
  double tttt = 0;
  int played = 0;

 private:
  PictureId background_ = kNoPicture, play_ = kNoPicture;
};

// Object170replaynotat: a press on it takes the staff back to its start,
// scrolling or not as before.
class Object170replaynotat : public Button {
 public:
  explicit Object170replaynotat(App& app);
  const char* kind() const override { return "Object170replaynotat"; }
  void pressed_on(int, const TouchPoint&) override;
};

// What a press on the share control does: hands the sheet picture to the
// system share sheet, asking first for the storage permission when the
// share service needs it.
void share_sheet(App& app);

// The message when no app can take the picture.
inline constexpr const char* kShareNotPossible =
    "The app could not be accessed, it may not be installed.";

// Object170sahrebutton: the share control.
class Object170sahrebutton : public Button {
 public:
  explicit Object170sahrebutton(App& app);
  const char* kind() const override { return "Object170sahrebutton"; }
  void pressed_on(int, const TouchPoint&) override { share_sheet(app); }
};

ScreenDef sheet_screen(App& app);

}  // namespace mk
