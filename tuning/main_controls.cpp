#include "tuning/main_controls.h"

#include "core/layout.h"
#include "core/navigation.h"

namespace mk {

void add_tuning_objects(App&, std::vector<ObjectFactory>&) {}

ScreenDef mkamat_screen(App& app) {
  return {screens::mkamat, {[&app] { return std::make_unique<back_main_o>(app, layout::back_main); }}};
}

}  // namespace mk
