// The round controls of the recorder and the player: a sprite centred on a
// touch circle.
#pragma once

#include "core/button.h"
#include "core/layout.h"
#include "platform/draw.h"

namespace mk {

inline bool in_circle(const TouchPoint& p, const Circle& c) {
  return in_circle(p, c.x, c.y, c.r);
}

inline void draw_centred(Draw& d, PictureId id, const Circle& c, const PictureStyle& st = {}) {
  d.picture(id, c.x - d.picture_width(id) / 2, c.y - d.picture_height(id) / 2, st);
}

}  // namespace mk
