// The performance grid: for each key, the times of its presses (even rows)
// and releases (odd rows) in milliseconds from the start of the recording.
// A 0 cell is "no event" and ends the key's column. These operations are the
// grid's whole contract; every writer and reader goes through them.
#pragma once

#include <vector>

#include "core/app.h"

namespace mk {

// A cell; a read past the end of the table is 0.
double grid_cell(const AppState& s, int row, int key);
// Makes sure row `row` exists (new rows are all 0).
void grid_ensure_row(AppState& s, int row);
int grid_rows(const AppState& s);

// Writes a press of key k at the clock time `now` (while recording).
void grid_write_press(AppState& s, int k, double now);
// Writes a release of key k at `now` (while recording).
void grid_write_release(AppState& s, int k, double now);
// Clears the cells of rows 0 .. MaxRow-1 and every cursor; rows stay.
void grid_clear(AppState& s);
// Closes a recording at `now`: record 0, music_time, MaxRow = row count.
void grid_close(AppState& s, double now);
// Sets every cursor to 0.
void grid_rewind(AppState& s);
// Key k's next event: the cell at its cursor (0: nothing more to play).
double grid_next_event(const AppState& s, int k);
// The read rule of every player: even rows hold presses, odd rows releases.
inline bool grid_row_is_press(int row) { return row % 2 == 0; }
// Key k's next event when it is due at the elapsed playing time `e` (ms) at
// the speed factor `speed`: its cell v is not 0 and e > v / speed. 1 for a
// press, -1 for a release, 0 when nothing is due; the caller plays it and
// moves the key's cursor on (SingleKeyCount + 1).
int grid_due_event(const AppState& s, int k, double e, double speed);

// One event of the grid: a press or a release of a key.
struct GridEvent {
  double time_ms = 0;
  int key = 0;
  bool press = true;
};
// Every event a player reaches up to the song time `until_ms`, in time order
// (a key's press before its release at the same time): each key's column to
// its first 0 cell or its first event past `until_ms`.
std::vector<GridEvent> grid_events(const AppState& s, double until_ms);

// Whether a playback may start: the grid has at least 2 rows.
bool grid_playable(const AppState& s);
// Clears the legacy note list `key` and `time`.
void Reset_music(AppState& s);

}  // namespace mk
