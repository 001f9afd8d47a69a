// The hooks of the app's base, each handed to the area that owns the rule.
#pragma once

#include "core/app_hooks.h"

namespace mk {

class ShellHooks : public AppHooks {
 public:
  void key_touched(App& app, int k) override;
  void key_held(App& app, int k, bool fresh) override;
  bool training_decides_keys(App& app) override;
  void record_press(App& app, int k, double now) override;
  void record_release(App& app, int k, double now) override;
  void stop_recording(App& app) override;
  void training_hand_note(App& app, int k) override;
  void training_complete_note(App& app, int k) override;
  void carry_playback_on(App& app) override;
};

}  // namespace mk
