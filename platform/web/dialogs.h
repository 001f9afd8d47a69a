// Browser dialogs as HTML overlays over the canvas (js/dialogs.js): a
// message, a text input that brings up the phone's own keyboard, a yes/no
// question. Texts are set with dir="auto", so Arabic reads right to left.
// One dialog shows at a time; later ones wait their turn. The answer is
// queued when the player gives it and comes out of poll() on the frame loop.
#pragma once

#include <vector>

#include "platform/dialogs.h"

namespace mk::web {

class WebDialogs : public Dialogs {
 public:
  Handle message(const std::string& text) override;
  Handle text_input(const std::string& prompt, const std::string& default_text) override;
  Handle question(const std::string& text) override;
  void poll(std::vector<AsyncEvent>& out) override;

  // Whether a dialog shows (it takes the input from the app).
  bool active() const { return open_ > 0; }
  // From the page.
  void answered(Handle h, DialogAnswer answer, std::string text);

 private:
  Handle open(int kind, const std::string& text, const std::string& default_text);

  Handle next_ = 1;
  int open_ = 0;
  std::vector<AsyncEvent> ready_;
};

}  // namespace mk::web
