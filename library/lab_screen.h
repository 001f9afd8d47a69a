// The library browser Lab, the screen's objects that draw and take
// touches: the list of one collection with its scrolling, classes, sort,
// search, likes and notation sheets (load_lab_music), the update button
// with the list grid and the waiting overlay (update_o), the overlay's
// Cancel button and the upload button PickIcon. The requests behind them
// are library/lab_transfers.h.
#pragma once

#include <string>

#include "core/button.h"
#include "library/catalogue.h"
#include "library/lab_transfers.h"

namespace mk {

ScreenDef lab_screen(App& app);

// The library's open page: 0 the built-in collection, 1 the online one.
inline int open_page(const App& app) { return app.pageonline == 0 ? 0 : 1; }

class load_lab_music;
class Cancel;

class update_o : public Button {
 public:
  explicit update_o(App& app);
  const char* kind() const override { return "update_o"; }
  void create() override;
  void destroy() override;
  void timer(int index) override { transfers.timer(index); }
  void released_on(int, const TouchPoint&) override;
  void async(const AsyncEvent& e) override { transfers.async(e); }
  void draw() override;

  // Sets the screen's background for the current mode and language.
  void set_mode_background();
  // Rebuilds the grid for the open page.
  void rebuild(std::string_view search);
  // Shows the waiting overlay (`mode` 1 update, 3 sheet) with its Cancel
  // button.
  void open_overlay(int mode);
  // Closes the waiting overlay and hides its Cancel button.
  void close_overlay();

  LabGrid gridd;
  int pausescreen = 0;  // 0 none, 1 update under way, 3 sheet download
  std::string aa, sts;
  int stst = 0;
  PictureId spback__ = kNoPicture;
  LabTransfers transfers{app, *this};

 private:
  Cancel* cancel();

  PictureId badge_ = kNoPicture;
  enum class EmptyList { not_installed, no_songs, none_listed };
  EmptyList empty_says_ = EmptyList::not_installed;  // what an empty grid says, found when it was built
};

class load_lab_music : public AppObject {
 public:
  explicit load_lab_music(App& app) : AppObject(app) {}
  const char* kind() const override { return "load_lab_music"; }
  void create() override;
  void destroy() override;
  void touch_pressed(int touch, const TouchPoint& p) override;
  void touch_held(int touch, const TouchPoint& p) override;
  void touch_released(int touch, const TouchPoint& p) override;
  void step() override;
  void async(const AsyncEvent& e) override;
  void draw() override;

  // The open-song event: loads the song of `row` and leaves the library.
  void open_song(const LabRow& row);
  // The lowest allowed scroll offset for the current grid.
  double lowest() const;
  // Row index of the grid under a point of the list area; -1 none.
  int row_at(float x, float y) const;
  int mmaxx() const;

  double yy = 0, pyd = 0;
  int pp = 0;
  float px = 0, py = 0;
  double pt = 0;
  int sel = -1, sel0 = -1;
  int notat2 = 0;
  Handle msg = kNoHandle;

 private:
  update_o* owner();
  void bound();
  void tap(float x);
  int press_touch_ = -1;
  float held_y_ = 0, last_dy_ = 0;
  PictureId row_sp_ = kNoPicture, like_sp_ = kNoPicture, notat_sp_ = kNoPicture;
  PictureId scroll_sp_[4] = {kNoPicture, kNoPicture, kNoPicture, kNoPicture};
};

class Cancel : public Button {
 public:
  explicit Cancel(App& app);
  const char* kind() const override { return "Cancel"; }
  void create() override;
  void released_on(int, const TouchPoint&) override;
};

class PickIcon : public Button {
 public:
  explicit PickIcon(App& app);
  const char* kind() const override { return "PickIcon"; }
  void pressed_on(int, const TouchPoint&) override;
  void async(const AsyncEvent& e) override;
  void timer(int index) override;

 private:
  Handle question_ = kNoHandle;
};

}  // namespace mk
