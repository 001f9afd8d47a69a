// The voice recorder record_r.
#pragma once

#include "core/app.h"

namespace mk {

ScreenDef record_screen(App& app);

}  // namespace mk
