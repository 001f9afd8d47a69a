// The main screen's objects of this area: the two library buttons and the
// loading cover shown while the library opens.
#pragma once

#include <vector>

#include "core/app.h"
#include "core/button.h"

namespace mk {

// Appends the two library buttons to the main screen's objects.
void add_library_objects(App& app, std::vector<ObjectFactory>& objects);

// The first-entry step of the built-in collection: when "update0.zip" is not
// in the storage, the shipped "update.zip" is copied there, unpacked and
// page 0's list file built. True when it ran.
bool unpack_builtin_collection(App& app);

// Enters the library on page 0 (goto_lab) or page 1 (goto_lab2).
class goto_lab_button : public Button {
 public:
  goto_lab_button(App& app, int page);
  const char* kind() const override { return page_ == 0 ? "goto_lab" : "goto_lab2"; }
  void released_on(int, const TouchPoint&) override;
  void timer(int) override;

 private:
  int page_;
};

// A dark layer over the whole screen until the screen changes.
class black_lab_o : public AppObject {
 public:
  explicit black_lab_o(App& app) : AppObject(app) { depth = 100000; }
  const char* kind() const override { return "black_lab_o"; }
  void draw() override;
};

}  // namespace mk
