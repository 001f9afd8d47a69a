#include "performance/recorder.h"

#include "performance/grid.h"

namespace mk {

void Stop_Record(App& app) { grid_close(app, app.now()); }

}  // namespace mk
