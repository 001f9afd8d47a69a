// The instrument picker screen Tone.
#pragma once

#include "core/app.h"

namespace mk {

ScreenDef tone_screen(App& app);

}  // namespace mk
