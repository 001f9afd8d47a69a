// The main screen's objects of this area.
#pragma once

#include <vector>

#include "core/button.h"

namespace mk {

// Appends the rhythm's controls (quick slots are main_draw's) to the main screen's objects.
void add_rhythm_objects(App& app, std::vector<ObjectFactory>& objects);

// The rhythm button: a finger lifted on it opens the rhythm picker and
// changes nothing else (a recording stays open, a playback goes on).
class goto_ekaa : public Button {
 public:
  explicit goto_ekaa(App& app);
  const char* kind() const override { return "goto_ekaa"; }
  void released_on(int, const TouchPoint&) override;
};

}  // namespace mk
