// The sheet notation view notat2_r.
#pragma once

#include "core/app.h"

namespace mk {

ScreenDef sheet_screen(App& app);

}  // namespace mk
