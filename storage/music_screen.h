// The song list screen music: the saved songs 48 at a time in a grid of 8
// rows by 6 columns, six paging controls; a short touch opens a song, a
// 40-frame hold asks whether to delete it.
#pragma once

#include "core/app.h"
#include "core/button.h"

namespace mk {

ScreenDef music_screen(App& app);

// List index shown in grid cell (r, c), and the cell strictly holding a
// point (false when none).
int song_cell_index(const App& app, int r, int c);
bool song_cell_at(float x, float y, int& r, int& c);
// The used list entry under a point: its list index, or -1.
int used_song_entry_at(const App& app, float x, float y);
// Draws the names, their list positions and the page numbers (the song list
// and the upload screen share them).
void draw_song_grid(App& app);

// The grid of names: drawing, touches and the delete question.
class load_music : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "load_music"; }
  void create() override;
  void touch_pressed(int, const TouchPoint& p) override;
  void touch_released(int, const TouchPoint& p) override;
  void timer(int index) override;
  void step() override;
  void async(const AsyncEvent& e) override;
  void draw() override;
  void destroy() override;

  int delcheck = 0, multicheck = 0;
  Handle msg = kNoHandle;

 private:
  PictureId background_ = kNoPicture;
};

// One of the six paging controls home_o, U10, U1, D1, D10, END (0..5).
class song_pager : public Button {
 public:
  song_pager(App& app, int which);
  const char* kind() const override;
  void step() override;
  void released_on(int, const TouchPoint&) override;

 private:
  int enabled() const;
  int which_;
};

}  // namespace mk
