// Lays a performance into the grid as a song open would: clear, fill, MaxRow
// one past the highest row, the length in seconds.
#pragma once

#include <algorithm>
#include <vector>

#include "core/app_state.h"
#include "performance/grid.h"

namespace mk::test {

// A key's column: its press and release times in recorded milliseconds.
struct Column {
  int key;
  std::vector<double> events;  // press, release, press ...
};

inline void lay_performance(AppState& s, const std::vector<Column>& cols, double music_time) {
  grid_clear(s);
  int rows = 2;
  for (const Column& c : cols) {
    for (size_t r = 0; r < c.events.size(); ++r) {
      grid_ensure_row(s, static_cast<int>(r));
      s.PlayArray[r][static_cast<size_t>(c.key)] = c.events[r];
    }
    rows = std::max(rows, static_cast<int>(c.events.size()) + 1);
  }
  grid_ensure_row(s, rows - 1);
  s.MaxRow = rows;
  s.music_time = music_time;
  s.counttime = 0;
}

}  // namespace mk::test
