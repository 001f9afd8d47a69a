// The recorder's close operation, used by every way of stopping a recording.
#pragma once

#include "core/app.h"

namespace mk {

// Closes the open recording: record 0, its length and the grid's row count.
void Stop_Record(App& app);

}  // namespace mk
