// The song list screen music.
#pragma once

#include "core/app.h"

namespace mk {

ScreenDef music_screen(App& app);

}  // namespace mk
