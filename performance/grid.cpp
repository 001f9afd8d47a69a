/*
 * Stores each key's presses and releases as a column of times and reads them back as due events or
 * one sorted list. SingleKeyCount is a cursor per key shared by both directions: the next row to
 * write while recording, the next row to fire while playing, so it must be rewound in between. Its
 * parity alone tells a press from a release. grid_events scans the cells without moving the
 * cursors.
 */
#include "performance/grid.h"

#include <algorithm>

namespace mk {

double grid_cell(const AppState& s, int row, int key) {
  if (row < 0 || key < 0 || key >= kGridWidth || row >= static_cast<int>(s.PlayArray.size()))
    return 0;
  return s.PlayArray[static_cast<size_t>(row)][static_cast<size_t>(key)];
}

void grid_ensure_row(AppState& s, int row) {
  if (row < 0) return;
  if (static_cast<int>(s.PlayArray.size()) <= row)
    s.PlayArray.resize(static_cast<size_t>(row) + 1, GridRow{});
}

int grid_rows(const AppState& s) { return static_cast<int>(s.PlayArray.size()); }

void grid_write_press(AppState& s, int k, double now) {
  if (k < 0 || k >= kKeys) return;
  int c = s.SingleKeyCount[k];
  // Asking for row c + 1 also makes room for the matching release, so a single first press already
  // gives the 2 rows grid_playable wants.
  grid_ensure_row(s, c + 1);
  // A press in the very millisecond the recording started would read as
  // "no event" and hide the rest of the column: keep it as 1 ms.
  s.PlayArray[static_cast<size_t>(c)][static_cast<size_t>(k)] = std::max(1.0, now - s.starttime);
  s.SingleKeyCount[k] = c + 1;
  s.counttime += 1;
}

void grid_write_release(AppState& s, int k, double now) {
  if (k < 0 || k >= kKeys) return;
  int c = s.SingleKeyCount[k];
  // A release with no press before it in this recording (the key was held
  // when the recording began) would land in a press row: it is dropped.
  if (grid_row_is_press(c)) return;
  grid_ensure_row(s, c + 1);
  s.PlayArray[static_cast<size_t>(c)][static_cast<size_t>(k)] = std::max(1.0, now - s.starttime);
  s.SingleKeyCount[k] = c + 1;
}

void grid_clear(AppState& s) {
  // MaxRow may exceed the rows that exist; the smaller count keeps the direct indexing below in
  // range.
  int rows = std::min(s.MaxRow, grid_rows(s));
  for (int k = 0; k < kKeys; ++k) {
    s.SingleKeyCount[k] = 0;
    for (int r = 0; r < rows; ++r) s.PlayArray[static_cast<size_t>(r)][static_cast<size_t>(k)] = 0;
  }
}

void grid_close(AppState& s, double now) {
  s.record = 0;
  s.music_time = (now - s.starttime) / 1000.0;
  s.MaxRow = grid_rows(s);
}

void grid_rewind(AppState& s) { s.SingleKeyCount.fill(0); }

double grid_next_event(const AppState& s, int k) { return grid_cell(s, s.SingleKeyCount[k], k); }

int grid_due_event(const AppState& s, int k, double e, double speed) {
  const int c = s.SingleKeyCount[static_cast<size_t>(k)];
  const double v = grid_cell(s, c, k);
  // The comparison is strict: at speed 0.5 a cell of 500 is due once e is above 1000, not at 1000.
  if (v == 0 || !(e > v / speed)) return 0;
  return grid_row_is_press(c) ? 1 : -1;
}

std::vector<GridEvent> grid_events(const AppState& s, double until_ms) {
  std::vector<GridEvent> events;
  for (int k = 0; k < kKeys; ++k)
    for (int r = 0;; ++r) {
      const double v = grid_cell(s, r, k);
      if (v == 0 || v > until_ms) break;
      events.push_back({v, k, grid_row_is_press(r)});
    }
  // Events were gathered by key, then by row, so at equal times stability keeps a press ahead of
  // its release and lower keys first.
  std::stable_sort(events.begin(), events.end(),
                   [](const GridEvent& a, const GridEvent& b) { return a.time_ms < b.time_ms; });
  return events;
}

bool grid_playable(const AppState& s) { return grid_rows(s) >= 2; }

void Reset_music(AppState& s) {
  int n = std::max(0, s.maxRecKey);
  // The lists only grow here; entries from n on keep their values.
  if (static_cast<int>(s.key.size()) < n) s.key.resize(static_cast<size_t>(n), 0);
  if (static_cast<int>(s.time.size()) < n) s.time.resize(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    s.key[static_cast<size_t>(i)] = 0;
    s.time[static_cast<size_t>(i)] = 0;
  }
}

}  // namespace mk
