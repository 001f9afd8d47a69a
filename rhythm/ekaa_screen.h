// The rhythm picker screen ekaa.
#pragma once

#include "core/app.h"

namespace mk {

ScreenDef ekaa_screen(App& app);

}  // namespace mk
