// The recorder: the record control and the close operation that every way of
// stopping a recording uses.
#pragma once

#include "core/app.h"
#include "core/layout.h"

namespace mk {

// Closes the open recording: record 0, its length and the grid's row count.
void Stop_Record(App& app);

// Starts a recording: brings keyboard and player to rest, silences every
// sound, drops the rhythm, clears the grid and opens the recording now.
void start_recording(App& app);

// What a touch on the record control does: starts a recording when none is
// open, else closes it; then clears a rhythm left running by a picker.
void record_touch(App& app);

// Record: the record control. Reacts to a new touch anywhere inside its
// circle; its icon blinks (RecSub 1 and 2 every 20 frames) while recording.
class Record : public AppObject {
 public:
  explicit Record(App& app, Circle circle = layout::main_record)
      : AppObject(app), circle_(circle) {}
  const char* kind() const override { return "Record"; }
  void create() override;
  void touch_pressed(int, const TouchPoint& p) override;
  void timer(int index) override;
  void step() override;
  void draw() override;

 private:
  Circle circle_;
  PictureId sprite_ = kNoPicture;
};

}  // namespace mk
