/*
 * Dialogs pass through two queues: a call from the app adds one to open_, answer() turns the
 * oldest into an event in ready_, and poll() hands the events over under the handle the app was
 * given.
 */
#include "platform/headless/dialogs.h"

namespace mk::headless {

Handle HeadlessDialogs::add(std::string type, const std::string& text, const std::string& def) {
  open_.push_back({std::move(type), text, def, next_});
  return next_++;
}

Handle HeadlessDialogs::message(const std::string& text) { return add("message", text, ""); }

Handle HeadlessDialogs::text_input(const std::string& prompt, const std::string& default_text) {
  return add("text_input", prompt, default_text);
}

Handle HeadlessDialogs::question(const std::string& text) { return add("question", text, ""); }

bool HeadlessDialogs::answer(DialogAnswer answer, const std::string& text) {
  if (open_.empty()) return false;
  // Copied, because pop_front destroys the element that front() refers to.
  OpenDialog d = open_.front();
  open_.pop_front();
  AsyncEvent e;
  e.kind = AsyncKind::dialog;
  e.handle = d.handle;
  e.completed = true;
  e.answer = answer;
  e.text = text;
  ready_.push_back(std::move(e));
  return true;
}

void HeadlessDialogs::poll(std::vector<AsyncEvent>& out) {
  for (auto& e : ready_) out.push_back(std::move(e));
  // Cleared so that each answer is delivered once.
  ready_.clear();
}

}  // namespace mk::headless
