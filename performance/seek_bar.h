// The seek bar: a finger held on the progress bar pauses the playback and
// moves the playhead; lifting it on the bar plays on from there.
#pragma once

#include <array>

#include "core/app.h"
#include "core/layout.h"

namespace mk {

// Moves the playback to the playhead t and plays on: notes that begin before
// the target are skipped whole. Stops all sounds.
void seek(App& app);

// NAVzone: the seek bar over the progress bar. Works only while a playback
// is under way or paused (PKS 1). It also draws the progress bar.
class NAVzone : public AppObject {
 public:
  explicit NAVzone(App& app, Rect band = layout::main_seek_area, float bar_y = layout::main_bar_y,
                   float text_y = layout::main_bar_text_y);
  const char* kind() const override { return "NAVzone"; }
  void held_on(int touch, const TouchPoint& p) override;
  void touch_released(int touch, const TouchPoint& p) override;
  void released_on(int touch, const TouchPoint& p) override;
  void draw() override;

 private:
  bool on_bar(const TouchPoint& p) const;

  float bar_y_, text_y_;
  std::array<bool, kTouchPoints> dragging_{};
};

}  // namespace mk
