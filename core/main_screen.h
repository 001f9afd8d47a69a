// The main screen main_r: the keyboard and its controller main_draw.
#pragma once

#include <vector>

#include "core/app.h"

namespace mk {

// main_draw: the main screen's controller (status texts, sliders and quick
// slots as they are built).
class main_draw : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "main_draw"; }
  void create() override;
  void async(const AsyncEvent& e) override;
  void draw() override;

 private:
  Handle stamp_request_ = kNoHandle;
  PictureId background_ = kNoPicture;
};

ScreenDef main_screen(App& app);

}  // namespace mk
