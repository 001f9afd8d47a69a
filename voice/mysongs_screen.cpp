#include "voice/mysongs_screen.h"

#include "core/layout.h"
#include "core/navigation.h"

namespace mk {

// Until it is built: a way back.
ScreenDef mysongs_screen(App& app) {
  return {screens::mysongs, {[&app] { return std::make_unique<back_main_o>(app, layout::instrument_picker::kBack); }}};
}

}  // namespace mk
