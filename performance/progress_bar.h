// The player's progress bar: the playhead position t (0 to 1030 bar units)
// and the song position in seconds shown at it. Every screen that shows the
// bar draws it through here, so t is computed the same way everywhere.
#pragma once

#include "core/app.h"

namespace mk {

struct ProgressView {
  bool shown = false;   // false: no bar (stopped, or a performance of length 0)
  bool paused = false;  // drawn in the paused colour
  double t = 0;         // playhead, 0 to 1030
  long seconds = 0;     // song position at the playhead, whole seconds
};

// While playing, sets t from the elapsed time; says what the bar shows.
ProgressView progress_update(App& app);
// The bar position of an elapsed playing time (0 for a length of 0).
double progress_at(const AppState& s, double elapsed_ms);

// Updates t and draws the bar with its top at bar_y: the track, the part
// played (playing or paused colour) and the playhead, with the position in
// seconds centred under it at text_y.
void draw_progress_bar(App& app, float bar_y, float text_y);

}  // namespace mk
