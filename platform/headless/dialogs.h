// Headless dialogs: they stay open until the caller answers them, oldest
// first; the answer reaches the app in the next frame.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace mk::headless {

struct OpenDialog {
  std::string type;  // message, text_input, question
  std::string text;  // the message, prompt or question
  std::string default_text;
  Handle handle = kNoHandle;
};

class HeadlessDialogs : public Dialogs {
 public:
  Handle message(const std::string& text) override;
  Handle text_input(const std::string& prompt, const std::string& default_text) override;
  Handle question(const std::string& text) override;
  void poll(std::vector<AsyncEvent>& out) override;

  const std::deque<OpenDialog>& open() const { return open_; }
  // Answers the oldest open dialog; false when none is open.
  bool answer(DialogAnswer answer, const std::string& text = "");

 private:
  Handle add(std::string type, const std::string& text, const std::string& def);
  std::deque<OpenDialog> open_;
  std::vector<AsyncEvent> ready_;
  Handle next_ = 1;
};

}  // namespace mk::headless
