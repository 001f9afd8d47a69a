// The performance grid: for each key, the times of its presses (even rows)
// and releases (odd rows) in milliseconds from the start of the recording.
// A 0 cell is "no event" and ends the key's column. These operations are the
// grid's whole contract; every writer and reader goes through them.
#pragma once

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
// Whether a playback may start: the grid has at least 2 rows.
bool grid_playable(const AppState& s);
// Clears the legacy note list `key` and `time`.
void Reset_music(AppState& s);

}  // namespace mk
