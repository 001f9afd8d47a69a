#include "voice/record_screen.h"

#include "core/layout.h"
#include "core/navigation.h"

namespace mk {

// Until it is built: a way back.
ScreenDef record_screen(App& app) {
  return {screens::record, {[&app] { return std::make_unique<back_main_o>(app, layout::instrument_picker::kBack); }}};
}

}  // namespace mk
