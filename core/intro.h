// The intro screen: enter button, two link buttons that fade in, promotion
// icons, the language picture toggle and the fade-in from black.
#pragma once

#include "core/button.h"

namespace mk {

// Enter button: plays the intro jingle when the screen opens; a release on
// it opens the main screen in Arabic.
class arabic_o : public Button {
 public:
  explicit arabic_o(App& app);
  const char* kind() const override { return "arabic_o"; }
  void create() override;
  void released_on(int, const TouchPoint&) override;
};

// A link button: invisible at first, fades in from 20 frames after the
// screen opened; a press opens its web address (also before it shows).
class LinkButton : public Button {
 public:
  LinkButton(App& app, const char* kind, std::string sprite, Rect area, std::string url);
  const char* kind() const override { return kind_; }
  void create() override;
  void timer(int) override { fading_ = true; }
  void step() override;
  void pressed_on(int, const TouchPoint&) override;

 private:
  const char* kind_;
  std::string url_;
  bool fading_ = false;
};

// A promotion icon swinging between -10 and +10 degrees; a press opens the
// store page of another app of the maker.
class promo_icon : public Button {
 public:
  promo_icon(App& app, int index);
  const char* kind() const override { return "promo_icon"; }
  void step() override;
  void draw() override;
  void pressed_on(int, const TouchPoint&) override;
  float angle() const { return angle_; }

 private:
  float angle_ = 0;
  float swing_ = 0.1f;
};

// The language picture toggle: the screen's background in one of its two
// language versions.
class lang_o : public Button {
 public:
  lang_o(App& app, std::string background_sprite);
  const char* kind() const override { return "lang_o"; }
  void create() override;
  void released_on(int, const TouchPoint&) override;
  void draw() override;

 private:
  std::string background_name_;
  PictureId background_ = kNoPicture;
};

// Covers the screen in black and fades it away in about 11 frames.
class black_fade_in_o_1 : public AppObject {
 public:
  explicit black_fade_in_o_1(App& app) : AppObject(app) { depth = 1000000; }
  const char* kind() const override { return "black_fade_in_o_1"; }
  void step() override;
  void draw() override;
  float opacity() const { return opacity_; }

 private:
  float opacity_ = 1;
};

}  // namespace mk
