// A control drawn as a sprite over its touch area.
#pragma once

#include <string>

#include "core/app.h"

namespace mk {

class Button : public AppObject {
 public:
  Button(App& app, std::string sprite, Rect area) : AppObject(app), sprite_name_(std::move(sprite)) {
    this->area = area;
  }
  void create() override { sprite_ = app.draw().sprite(sprite_name_); }
  void held_on(int, const TouchPoint&) override { held_ = true; }
  void draw() override {
    if (visible) {
      PictureStyle st;
      st.state = press_look && held_ ? 1 : state;
      st.opacity = opacity;
      app.draw().picture(sprite_, static_cast<float>(area.x), static_cast<float>(area.y), st);
    }
    held_ = false;
  }

  int state = 0;
  float opacity = 1;
  bool visible = true;
  // Shows picture state 1 while a finger is held on the button.
  bool press_look = false;

 protected:
  std::string sprite_name_;
  PictureId sprite_ = kNoPicture;
  bool held_ = false;
};

// A circle-shaped control that reacts to a new touch or a lift anywhere on
// the screen that falls inside its circle.
inline bool in_circle(const TouchPoint& p, float cx, float cy, float r) {
  float dx = p.x - cx, dy = p.y - cy;
  return dx * dx + dy * dy <= r * r;
}

}  // namespace mk
