/*
 * Appends eight factories, each building one sound-modifier control bound to the same App, to the
 * caller's object list. The controls are built only when a factory is called, so app has to
 * outlive the list.
 */
#include "instruments/main_controls.h"

#include "instruments/modifiers.h"

namespace mk {

void add_instrument_objects(App& app, std::vector<ObjectFactory>& objects) {
  auto add = [&](auto make) { objects.push_back(make); };
  add([&app] { return std::make_unique<sadaa_o>(app); });
  add([&app] { return std::make_unique<ooktaf_o>(app); });
  add([&app] { return std::make_unique<nagamteen_o>(app); });
  // Before the pitch bend, so that the bend reads this frame's vibrato.
  add([&app] { return std::make_unique<vibration_o>(app); });
  add([&app] { return std::make_unique<pitchband_o>(app); });
  add([&app] { return std::make_unique<volum_UP>(app); });
  add([&app] { return std::make_unique<volum_DN>(app); });
  add([&app] { return std::make_unique<Samble>(app); });
}

}  // namespace mk
