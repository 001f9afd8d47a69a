// The house colours of controls drawn without a picture: gold edges on dark
// wood, green for a choice, as the maqam picker's artwork draws them.
#pragma once

#include "platform/types.h"

namespace mk::palette {

constexpr Color background{30, 20, 14, 255};
constexpr Color gold{200, 160, 80, 255};
constexpr Color wood{74, 50, 32, 255};
constexpr Color chosen{24, 112, 76, 255};

}  // namespace mk::palette
