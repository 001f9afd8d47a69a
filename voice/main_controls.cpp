#include "voice/main_controls.h"

#include <memory>

#include "core/button.h"
#include "core/keyboard.h"
#include "core/layout.h"

namespace mk {

namespace {

// Opens the voice recorder, with a word about headphones.
class goto_sing_room : public Button {
 public:
  explicit goto_sing_room(App& app) : Button(app, layout::main_screen::kNav[7].sprite, layout::main_screen::kNav[7].r) {
    press_look = true;
  }
  const char* kind() const override { return "goto_sing_room"; }
  void released_on(int, const TouchPoint&) override {
    app.pf.dialogs.message("سجل صوتك مع المعزوفات المثبتة , قم باستخدام هيدفون الراس للتسجيل");
    // An open performance recording or playback is closed before the
    // recorder takes the player over.
    stop_key(app);
    app.goto_screen(screens::record);
    app.sound().stop_all();
  }
};

}  // namespace

void add_voice_objects(App& app, std::vector<ObjectFactory>& objects) {
  objects.push_back([&app] { return std::make_unique<goto_sing_room>(app); });
}

}  // namespace mk
