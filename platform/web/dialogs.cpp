/*
 * Opens dialogs through the page's JavaScript and turns their answers into events. open() returns
 * a handle without an answer; answered() queues an event carrying that handle, and poll() later
 * moves the queue to the caller.
 */
#include "platform/web/dialogs.h"

#include <emscripten.h>

// kind: 0 message, 1 text input, 2 question.
EM_JS(void, mk_js_dialog_open, (int handle, int kind, const char* text, const char* default_text), {
  MKWeb.dialogs.open(handle, kind, UTF8ToString(text), UTF8ToString(default_text));
});

namespace mk::web {

Handle WebDialogs::open(int kind, const std::string& text, const std::string& default_text) {
  const Handle h = next_++;
  // Raised before the page is called, so the dialog is already counted while that call runs.
  ++open_;
  mk_js_dialog_open(h, kind, text.c_str(), default_text.c_str());
  return h;
}

Handle WebDialogs::message(const std::string& text) { return open(0, text, ""); }

Handle WebDialogs::text_input(const std::string& prompt, const std::string& default_text) {
  return open(1, prompt, default_text);
}

Handle WebDialogs::question(const std::string& text) { return open(2, text, ""); }

void WebDialogs::poll(std::vector<AsyncEvent>& out) {
  for (auto& e : ready_) out.push_back(std::move(e));
  ready_.clear();
}

void WebDialogs::answered(Handle h, DialogAnswer answer, std::string text) {
  // Keeps the count from going below zero when nothing is counted as open.
  if (open_ > 0) --open_;
  AsyncEvent e;
  e.kind = AsyncKind::dialog;
  e.handle = h;
  e.answer = answer;
  e.text = std::move(text);
  ready_.push_back(std::move(e));
}

}  // namespace mk::web
