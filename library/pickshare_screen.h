// The song upload screen PickShareMusicR.
#pragma once

#include "core/app.h"

namespace mk {

ScreenDef pickshare_screen(App& app);

}  // namespace mk
