// The training view Training.
#pragma once

#include "core/app.h"

namespace mk {

ScreenDef training_screen(App& app);

}  // namespace mk
