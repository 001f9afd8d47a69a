// The rhythm picker screen ekaa: the 120 rhythms in four pages of 30, the
// four quick slots to assign them to, the rhythm toggle, stop-all and back.
#pragma once

#include <array>
#include <string>

#include "core/button.h"

namespace mk {

// The catalogue index of cell q (0..29) on page p (1..4); -1 for an inert
// cell or a page outside 1..4.
int ekaa_cell_index(int page, int q);
// The cell under a touch: 0..31 (bounds excluded), -1 for none.
int ekaa_cell_at(float x, float y);

// ekaat_o: the controller. On entry no slot is chosen; a new touch on a cell
// starts its rhythm left running (ekaaaSTOP 1) and stores it into the chosen
// slot; a new touch on a slot chooses it (or, when it is chosen, unchooses
// it), and only that: the slots cover the ends of the last cells. Runs the
// background player every frame and draws the slots with their labels.
class ekaat_o : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "ekaat_o"; }
  void create() override;
  void touch_pressed(int, const TouchPoint& p) override;
  void step() override;
  void draw() override;

  int sele() const { return sele_; }
  const std::array<std::string, 4>& labels() const { return labels_; }

 private:
  void build_labels();
  int sele_ = -1;
  std::array<std::string, 4> labels_;
  PictureId slot_ = kNoPicture;
};

// bg_eqaat_o: the page picture (one per page with Arabic, one for all with
// English), behind everything.
class bg_eqaat_o : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "bg_eqaat_o"; }
  void create() override;
  void draw() override;

 private:
  PictureId page_ = kNoPicture, page_en_ = kNoPicture;
};

// Next page 1 -> 2 -> 3 -> 4 -> 1 (a touch on it).
class page1_2_o : public Button {
 public:
  explicit page1_2_o(App& app);
  const char* kind() const override { return "page1_2_o"; }
  void pressed_on(int, const TouchPoint&) override;
};

// Previous page 4 -> 3 -> 2 -> 1 -> 4 (a touch on it).
class page2_1_o1 : public Button {
 public:
  explicit page2_1_o1(App& app);
  const char* kind() const override { return "page2_1_o1"; }
  void pressed_on(int, const TouchPoint&) override;
};

// The rhythm toggle (a finger lifted on it), while there is a rhythm: starts
// it left running (ekaaaSTOP 1; a copy still looping is stopped first) or
// stops every sound.
class ekaa_stop : public Button {
 public:
  explicit ekaa_stop(App& app);
  const char* kind() const override { return "ekaa_stop"; }
  void released_on(int, const TouchPoint&) override;
  void draw() override;
};

// Stops every sound (a touch on it).
class stop_eq_o : public Button {
 public:
  explicit stop_eq_o(App& app);
  const char* kind() const override { return "stop_eq_o"; }
  void pressed_on(int, const TouchPoint&) override;
};

// Back to the main screen (a finger lifted on it), leaving the rhythm
// running: the next record, stop, save or navigation action silences it.
class ekaa_back : public Button {
 public:
  explicit ekaa_back(App& app);
  const char* kind() const override { return "ekaa_back"; }
  void released_on(int, const TouchPoint&) override;
  void draw() override;
};

ScreenDef ekaa_screen(App& app);

}  // namespace mk
