/*
 * Builds the intro screen from buttons that act on touch and animate by small changes in each
 * step. Controls share the app state: the toggle flips arbeng, which picks both the background and
 * its own picture, while the enter button sets lang and leaves for the main screen.
 */
#include "core/intro.h"

#include <algorithm>

#include "core/layout.h"

namespace mk {

arabic_o::arabic_o(App& app) : Button(app, "btn_enter", layout::intro::kEnter) { press_look = true; }

void arabic_o::create() {
  Button::create();
  app.sound().play(app.sound().sound("jingle_intro"), false);
}

void arabic_o::released_on(int, const TouchPoint&) {
  app.lang = 2;
  app.goto_screen(screens::main);
  // Cuts off the jingle, which could otherwise play on into the main screen.
  app.sound().stop_all();
}

LinkButton::LinkButton(App& app, const char* kind, std::string sprite, Rect area, std::string url)
    : Button(app, std::move(sprite), area), kind_(kind), url_(std::move(url)) {}

void LinkButton::create() {
  Button::create();
  opacity = 0;
  set_timer(0, 20);
}

void LinkButton::step() {
  // Once the timer has set fading_, 0.05 a step takes about 20 steps to full opacity; min stops
  // rounding from passing 1.
  if (fading_ && opacity < 1) opacity = std::min(1.0f, opacity + 0.05f);
}

void LinkButton::pressed_on(int, const TouchPoint&) { app.pf.device.open_url(url_); }

promo_icon::promo_icon(App& app, int index)
    : Button(app, index == 0 ? "promo_1" : "promo_2",
             index == 0 ? layout::intro::kPromo1 : layout::intro::kPromo2) {
  // The two icons swing in opposite phase.
  if (index == 1) swing_ = -0.1f;
}

void promo_icon::step() {
  // At 0.1 degrees a step, the swing from 0 to 10 takes about 100 steps; the limit then reverses
  // the sign.
  angle_ += swing_;
  if (angle_ >= 10) {
    angle_ = 10;
    swing_ = -swing_;
  } else if (angle_ <= -10) {
    angle_ = -10;
    swing_ = -swing_;
  }
}

void promo_icon::draw() {
  PictureStyle st;
  st.angle = angle_;
  app.draw().picture(sprite_, area.x, area.y, st);
}

void promo_icon::pressed_on(int, const TouchPoint&) {
  const Deployment& d = app.pf.deployment;
  app.pf.device.open_url(app.pf.device.os_name() == "ios" ? d.store_url_ios : d.store_url_android);
}

lang_o::lang_o(App& app, std::string background_sprite)
    : Button(app, "btn_lang", layout::intro::kLang), background_name_(std::move(background_sprite)) {
  depth = -100;  // the background goes under everything
}

void lang_o::create() {
  Button::create();
  background_ = app.draw().sprite(background_name_);
}

void lang_o::released_on(int, const TouchPoint&) { app.arbeng = app.arbeng == 0 ? 1 : 0; }

void lang_o::draw() {
  // The background is the screen's picture A (arbeng 0) or B (arbeng 1).
  PictureStyle bg;
  bg.state = app.arbeng;
  app.draw().picture(background_, 0, 0, bg);
  // The button is drawn after the background, or the full-screen picture would cover it.
  state = app.arbeng;
  Button::draw();
}

void black_fade_in_o_1::step() {
  if (opacity_ <= 0) {
    runtime().remove_object(*this);
    return;
  }
  opacity_ -= 0.1f;
}

void black_fade_in_o_1::draw() {
  // A step may have just brought the opacity to zero, with removal left to the next step.
  if (opacity_ <= 0) return;
  Color c = colors::black;
  // Half opacity gives 127, as the cast drops the fraction of 127.5.
  c.a = static_cast<std::uint8_t>(std::clamp(opacity_, 0.0f, 1.0f) * 255);
  app.draw().fill_rect(Rect{0, 0, kLayoutWidth, kLayoutHeight}, c);
}

}  // namespace mk
