// Dialogs: message box, text input and yes/no question. All are
// asynchronous: each call returns an id at once, and the answer arrives later
// as an AsyncKind::dialog event with that id (a message box answers ok when
// dismissed). Texts are UTF-8 in reading order; the backend lays Arabic out
// right to left itself.
#pragma once

#include <string>
#include <vector>

#include "platform/async.h"
#include "platform/types.h"

namespace mk {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual Handle message(const std::string& text) = 0;
  // Answers ok with the text typed, or cancel.
  virtual Handle text_input(const std::string& prompt, const std::string& default_text) = 0;
  // Answers yes or no.
  virtual Handle question(const std::string& text) = 0;
  virtual void poll(std::vector<AsyncEvent>& out) = 0;
};

}  // namespace mk
