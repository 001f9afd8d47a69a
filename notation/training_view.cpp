#include "notation/training_view.h"

namespace mk {

// The training screen builds the falling notes; until then there is nothing
// to hand them to.
void training_hand_note(App&, int) {}
void training_complete_note(App&, int) {}

}  // namespace mk
