// The staff notation view notat_r.
#pragma once

#include "core/app.h"

namespace mk {

ScreenDef notat_screen(App& app);

}  // namespace mk
