// The start-up screen: the logo animation with its jingle, while the app
// state gets its first values; then the intro screen.
#pragma once

#include "core/app.h"

namespace mk {

// Images of the logo animation when its artwork is missing.
inline constexpr int kDefaultLogoImages = 24;

class logo_o : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "logo_o"; }
  void create() override;
  void timer(int index) override;
  void async(const AsyncEvent& e) override;
  void draw() override;

  int image() const { return image_; }
  int image_count() const { return images_; }

  enum Timers { kAnimation = 0, kJingle = 1, kInit = 2, kLeave = 3 };

 private:
  PictureId logo_ = kNoPicture, splash_ = kNoPicture;
  int images_ = kDefaultLogoImages;
  int image_ = 0;
  Handle stamp_request_ = kNoHandle;
};

// Gives every variable not set at the start-up object's creation its first
// value, in the orders start-up needs (initialisation step).
void init_app_state(App& app);

}  // namespace mk
