// The main screen's objects of this area.
#pragma once

#include <vector>

#include "core/button.h"

namespace mk {

// goto_train: a lift on it opens the training screen in the by-hand mode.
class goto_train : public Button {
 public:
  explicit goto_train(App& app);
  const char* kind() const override { return "goto_train"; }
  void released_on(int, const TouchPoint&) override;
};

// Appends the training view's button to the main screen's objects.
void add_training_objects(App& app, std::vector<ObjectFactory>& objects);

}  // namespace mk
