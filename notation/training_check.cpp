#include "notation/training_check.h"

namespace mk {

void check_kkknotat3(App& app, int key) {
  if (key < 0 || key >= kKeys) return;
  app.KeySub[key] = 1;
}

}  // namespace mk
