// The voice recorder's takes mysongs_r.
#pragma once

#include "core/app.h"

namespace mk {

ScreenDef mysongs_screen(App& app);

}  // namespace mk
