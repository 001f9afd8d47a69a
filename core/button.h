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
  void draw() override {
    if (!visible) return;
    PictureStyle st;
    st.state = state;
    st.opacity = opacity;
    app.draw().picture(sprite_, area.x, area.y, st);
  }

  int state = 0;
  float opacity = 1;
  bool visible = true;

 protected:
  std::string sprite_name_;
  PictureId sprite_ = kNoPicture;
};

// A circle-shaped control that reacts to a new touch or a lift anywhere on
// the screen that falls inside its circle.
inline bool in_circle(const TouchPoint& p, float cx, float cy, float r) {
  float dx = p.x - cx, dy = p.y - cy;
  return dx * dx + dy * dy <= r * r;
}

}  // namespace mk
