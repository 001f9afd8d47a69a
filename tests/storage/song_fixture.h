// An app on the main screen with helpers to make a performance, save it
// through the save control and open the song list.
#pragma once

#include <string>

#include "core/layout.h"
#include "performance/grid.h"
#include "platform/ini.h"
#include "storage/playlist.h"
#include "tests/support/app_fixture.h"

namespace mk::test {

class SongTest : public AppTest {
 protected:
  void SetUp() override { start_to_main(); }

  // A performance as the recorder leaves it: cells (row, key, ms).
  struct Cell {
    int row, key;
    double ms;
  };
  void perform(std::initializer_list<Cell> cells, int presses, double seconds) {
    for (auto& row : app().PlayArray) row.fill(0);
    int rows = 0;
    for (const Cell& c : cells) {
      grid_ensure_row(app(), c.row);
      app().PlayArray[static_cast<size_t>(c.row)][static_cast<size_t>(c.key)] = c.ms;
      rows = std::max(rows, c.row + 1);
    }
    app().MaxRow = rows;
    app().counttime = presses;
    app().music_time = seconds;
    app().ChkRecord = 1;
  }

  void press_save() {
    const Rect& r = layout::main_screen::kNav[3].r;
    tap(static_cast<float>(r.cx()), static_cast<float>(r.cy()));
  }
  // Presses save and types `name` into the name dialog.
  void save_as(const std::string& name) {
    press_save();
    ASSERT_FALSE(host().dialogs.open().empty());
    ASSERT_EQ(host().dialogs.open().back().type, "text_input");
    host().dialogs.answer(DialogAnswer::ok, name);
    frames(1);
  }
  size_t open_dialogs() const { return host_->dialogs.open().size(); }
  std::string last_dialog_text() const {
    return host_->dialogs.open().empty() ? "" : host_->dialogs.open().back().text;
  }

  void write_file(const std::string& path, const std::string& text) {
    ASSERT_TRUE(storage().write_text(path, text));
  }

  // A list of names written straight to the list file and read in.
  void fill_list(int n, const std::string& prefix = "song") {
    std::vector<std::string> lines(kPlaylistSize);
    for (int i = 0; i < n; ++i) lines[static_cast<size_t>(i)] = prefix + std::to_string(i + 1);
    storage().write_lines(kPlaylistFile, lines);
    read_playlist(app());
    LocalMusicCheck(app());
  }

  void open_list() {
    const Rect& r = layout::main_screen::kNav[2].r;
    tap(static_cast<float>(r.cx()), static_cast<float>(r.cy()));
    frames_until(screens::music, 5);
  }
  static TouchPoint cell_point(int r, int c) {
    Rect b = layout::song_list::cell(r, c);
    TouchPoint p;
    p.x = static_cast<float>(b.cx());
    p.y = static_cast<float>(b.cy());
    return p;
  }
};

}  // namespace mk::test
