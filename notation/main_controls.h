// The main screen's objects of this area.
#pragma once

#include <vector>

#include "core/button.h"

namespace mk {

// goto_notat: a finger lifted on it opens the staff notation view.
class goto_notat : public Button {
 public:
  explicit goto_notat(App& app);
  const char* kind() const override { return "goto_notat"; }
  void released_on(int, const TouchPoint&) override;
};

// goto_notat2: a finger lifted on it opens the sheet view with the sheet of
// the last library song opened with its sheet.
class goto_notat2 : public Button {
 public:
  explicit goto_notat2(App& app);
  const char* kind() const override { return "goto_notat2"; }
  void released_on(int, const TouchPoint&) override;
};

// Appends the staff notation view's and the sheet view's buttons to the
// main screen's objects.
void add_notation_objects(App& app, std::vector<ObjectFactory>& objects);

}  // namespace mk
