// The maqam picker screen `mkamat`: a family, then a root, applies the
// maqam's tuning and returns to the main screen.
#pragma once

#include "core/button.h"

namespace mk {

ScreenDef mkamat_screen(App& app);

// The picker's pictures: on entry keeps the family in `oldMkam` and loads the
// background "Makam_BG.png" and the pictures of the chosen family and root;
// draws the background, then the family picture, then the root picture, each
// over the whole screen; releases all three when the screen closes.
class mkamat_draw : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "mkamat_draw"; }
  void create() override;
  void draw() override;
  void destroy() override;

 private:
  PictureId background_ = kNoPicture;
};

// A family button (Ajam_O ... Saba_O): a finger lifted on it clears the
// tuning values and chooses the family, with its picture.
class mkam_family_button : public AppObject {
 public:
  mkam_family_button(App& app, int family);
  const char* kind() const override;
  void released_on(int, const TouchPoint&) override;

 private:
  int family_;
};

// A root button (mkamTone_Do ... mkamTone_Si): a finger lifted on it sets
// the root and `mkam`, turns the switch on, applies the maqam and returns to
// the main screen.
class mkam_root_button : public AppObject {
 public:
  mkam_root_button(App& app, int root);
  const char* kind() const override;
  void released_on(int, const TouchPoint&) override;

 private:
  int root_;
};

// The back button: restores the family chosen on entry and returns to the
// main screen; its picture follows the language (state 1 Arabic, 0 English).
class mkam_back : public Button {
 public:
  explicit mkam_back(App& app);
  const char* kind() const override { return "mkam_back"; }
  void released_on(int, const TouchPoint&) override;
  void draw() override;
};

// The English name overlay: fully visible with English, invisible otherwise.
class mqm_name : public Button {
 public:
  explicit mqm_name(App& app);
  const char* kind() const override { return "mqm_name"; }
  void draw() override;
};

// With English, draws the chosen family and root pictures over the name
// overlay. It loads nothing of its own: the pictures are the screen's.
class mkam_draw_eng : public AppObject {
 public:
  explicit mkam_draw_eng(App& app);
  const char* kind() const override { return "mkam_draw_eng"; }
  void draw() override;
};

}  // namespace mk
