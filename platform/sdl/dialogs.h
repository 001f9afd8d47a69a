// Dialogs drawn inside the window: message box, text input and yes/no
// question. Each call returns an id at once; the dialogs show one at a time,
// oldest first, over the app (which keeps running, but gets no touches while
// one shows), and the answer reaches the app in the next frame as an
// AsyncKind::dialog event with that id.
//
// Keys: Enter confirms (ok, yes), Escape cancels (cancel, no; a message box
// answers ok either way). In a text input: typing, Backspace, Delete, the
// arrows, Home, End, and Ctrl+V or Shift+Insert to paste. A click or a
// finger lifted on a button answers too. Arabic prompts and typed text are
// laid out right to left (FriBidi), as a platform dialog shows them.
#pragma once

#include <SDL_events.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/sdl/draw.h"
#include "platform/sdl/viewport.h"

namespace mk::sdl {

class SdlDialogs : public Dialogs {
 public:
  explicit SdlDialogs(SdlDraw& draw) : draw_(draw) {}

  Handle message(const std::string& text) override;
  Handle text_input(const std::string& prompt, const std::string& default_text) override;
  Handle question(const std::string& text) override;
  void poll(std::vector<AsyncEvent>& out) override;

  // Whether a dialog is on screen.
  bool active() const { return !open_.empty(); }
  // A dialog on screen, or an answer not yet polled.
  bool pending() const { return !open_.empty() || !ready_.empty(); }
  // Takes an input event while a dialog shows (the dialog is modal: every
  // key, mouse and finger event is taken); false for other events.
  bool handle(const SDL_Event& e, const Viewport& view);
  // Draws the dialog on screen over the frame.
  void draw();

  enum class Type { message, text_input, question };
  // The dialog on screen: its type, text, and the text typed so far.
  Type current_type() const { return open_.front().type; }
  const std::string& current_text() const { return open_.front().text; }
  std::string current_input() const;
  Handle current_handle() const { return open_.front().handle; }
  // Answers the dialog on screen; false when none shows.
  bool answer(DialogAnswer answer);

  // Where the buttons are, in layout units: the confirming one (ok, yes)
  // and the other (cancel, no; absent for a message box).
  Rect confirm_button() const;
  Rect other_button() const;

 private:
  struct Open {
    Type type = Type::message;
    std::string text;
    std::u32string input;
    size_t cursor = 0;  // in code points of `input`
    Handle handle = kNoHandle;
    bool rtl = false;   // the prompt reads right to left
    // Prompt lines in display order, laid out for the scale in use.
    std::vector<std::string> lines;
    float lines_scale = 0;
    float scroll = -1;
    unsigned long long edited = 0;
  };

  Handle add(Type type, const std::string& text, const std::string& def);
  void shown();
  void confirm();
  void cancel();
  void edit_key(const SDL_KeyboardEvent& k);
  void insert(const std::string& utf8);
  void layout_prompt(Open& d);
  bool press_at(float x, float y);

  SdlDraw& draw_;
  std::deque<Open> open_;
  std::vector<AsyncEvent> ready_;
  // Ids of their own range, so that no dialog shares an id with a request.
  Handle next_ = 100001;
  bool pressing_ = false;
};

}  // namespace mk::sdl
