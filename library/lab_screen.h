// The library browser Lab.
#pragma once

#include "core/app.h"

namespace mk {

ScreenDef lab_screen(App& app);

}  // namespace mk
