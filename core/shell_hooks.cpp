/*
 * Passes each hook call straight on to a free function of the notation or performance code, with
 * its arguments unchanged and no state kept here.
 */
#include "core/shell_hooks.h"

#include "notation/training_check.h"
#include "notation/training_view.h"
#include "performance/grid.h"
#include "performance/player.h"
#include "performance/recorder.h"

namespace mk {

void ShellHooks::key_touched(App& app, int k) { check_kkknotat3(app, k); }
void ShellHooks::key_held(App& app, int k, bool fresh) { check_kkknotat3(app, k, fresh); }
// The mk:: is needed: inside the class the bare name finds this method first, which would call
// itself without end. The two training note hooks below need it too.
bool ShellHooks::training_decides_keys(App& app) { return mk::training_decides_keys(app); }
void ShellHooks::record_press(App& app, int k, double now) { grid_write_press(app, k, now); }
void ShellHooks::record_release(App& app, int k, double now) { grid_write_release(app, k, now); }
void ShellHooks::stop_recording(App& app) { Stop_Record(app); }
void ShellHooks::training_hand_note(App& app, int k) { mk::training_hand_note(app, k); }
void ShellHooks::training_complete_note(App& app, int k) { mk::training_complete_note(app, k); }
void ShellHooks::carry_playback_on(App& app) { background_player_step(app); }

}  // namespace mk
