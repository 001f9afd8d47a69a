/*
 * Queues modal dialogs, draws the one at the front and turns keys, clicks and taps into its
 * answer. A request joins the back of `open_`; input handling and drawing work on the front entry
 * alone. An answer removes that entry, puts an event with its handle into `ready_` and brings up
 * the next dialog, and poll() later hands the events over. Text being edited stays in reading
 * order as code points, and is laid out for display only when it is measured or drawn.
 */
#include "platform/sdl/dialogs.h"

#include <SDL.h>

#include <algorithm>

#include "platform/sdl/bidi.h"
#include "text/utf8.h"

namespace mk::sdl {

namespace {

// All places are in layout units. The field spans the panel less its padding: 240 + 30 = 270, and
// 800 - 2 * 30 = 740.
constexpr Rect kPanel{240, 170, 800, 380};
constexpr float kPad = 30;
constexpr Rect kField{270, 370, 740, 60};
constexpr float kButtonW = 220, kButtonH = 64, kButtonY = 460;
constexpr float kPromptScale = 1.0f, kFieldScale = 1.1f, kButtonScale = 1.0f;
constexpr size_t kMaxInput = 1000;  // code points

const char* kOk = "\u0645\u0648\u0627\u0641\u0642";          // "OK"
const char* kCancel = "\u0625\u0644\u063a\u0627\u0621";      // "Cancel"
const char* kYes = "\u0646\u0639\u0645";                     // "Yes"
const char* kNo = "\u0644\u0627";                            // "No"

bool inside(const Rect& r, float x, float y) { return r.contains(x, y); }

// The buttons speak the app's language (Arabic), which reads right to left:
// they keep their places in every dialog, whatever the prompt's language.
constexpr bool kButtonsRightToLeft = true;

}  // namespace

Handle SdlDialogs::add(Type type, const std::string& text, const std::string& def) {
  Open d;
  d.type = type;
  d.text = text;
  d.input = utf8_decode(def);
  if (d.input.size() > kMaxInput) d.input.resize(kMaxInput);
  d.cursor = d.input.size();
  d.handle = next_++;
  d.rtl = starts_rtl(text);
  d.edited = SDL_GetTicks64();
  open_.push_back(std::move(d));
  // Only a dialog that finds the queue empty shows at once; a later one waits until answer()
  // reaches it.
  if (open_.size() == 1) shown();
  return open_.back().handle;
}

Handle SdlDialogs::message(const std::string& text) { return add(Type::message, text, ""); }

Handle SdlDialogs::text_input(const std::string& prompt, const std::string& default_text) {
  return add(Type::text_input, prompt, default_text);
}

Handle SdlDialogs::question(const std::string& text) { return add(Type::question, text, ""); }

void SdlDialogs::poll(std::vector<AsyncEvent>& out) {
  for (auto& e : ready_) out.push_back(std::move(e));
  ready_.clear();
}

std::string SdlDialogs::current_input() const {
  return open_.empty() ? std::string() : utf8_encode(open_.front().input);
}

// Typing goes to SDL only while a text input shows.
void SdlDialogs::shown() {
  // A press begun on an earlier dialog must not count when it is released over the buttons of the
  // next one.
  pressing_ = false;
  if (!open_.empty() && open_.front().type == Type::text_input) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

bool SdlDialogs::answer(DialogAnswer answer) {
  if (open_.empty()) return false;
  Open d = std::move(open_.front());
  // The entry leaves the queue before shown() runs, because shown() sets up text input for
  // whatever is then in front.
  open_.pop_front();
  AsyncEvent e;
  e.kind = AsyncKind::dialog;
  e.handle = d.handle;
  e.completed = true;
  e.answer = answer;
  // Only a confirmed text input carries text; after a cancel the event's text stays unset.
  if (d.type == Type::text_input && answer == DialogAnswer::ok) e.text = utf8_encode(d.input);
  ready_.push_back(std::move(e));
  shown();
  return true;
}

void SdlDialogs::confirm() {
  if (open_.empty()) return;
  answer(open_.front().type == Type::question ? DialogAnswer::yes : DialogAnswer::ok);
}

void SdlDialogs::cancel() {
  if (open_.empty()) return;
  switch (open_.front().type) {
    // A message has a single outcome, so dismissing it gives the same answer as confirming it.
    case Type::message: answer(DialogAnswer::ok); break;
    case Type::text_input: answer(DialogAnswer::cancel); break;
    case Type::question: answer(DialogAnswer::no); break;
  }
}

// The confirming button stands at the end of the buttons' reading order:
// on the left, as the app's language reads right to left.
Rect SdlDialogs::confirm_button() const {
  if (open_.empty()) return {};
  const Open& d = open_.front();
  if (d.type == Type::message)
    return {kPanel.x + (kPanel.w - kButtonW) / 2, kButtonY, kButtonW, kButtonH};
  // With these sizes the two places are x = 270 and x = 790; a message's single button is centred
  // at x = 530.
  float left = kPanel.x + kPad, right = kPanel.x + kPanel.w - kPad - kButtonW;
  return {kButtonsRightToLeft ? left : right, kButtonY, kButtonW, kButtonH};
}

Rect SdlDialogs::other_button() const {
  // The empty rectangle tells draw() to leave this button out.
  if (open_.empty() || open_.front().type == Type::message) return {};
  float left = kPanel.x + kPad, right = kPanel.x + kPanel.w - kPad - kButtonW;
  return {kButtonsRightToLeft ? right : left, kButtonY, kButtonW, kButtonH};
}

bool SdlDialogs::press_at(float x, float y) {
  if (inside(confirm_button(), x, y)) {
    confirm();
    return true;
  }
  if (inside(other_button(), x, y)) {
    cancel();
    return true;
  }
  // A press beside the buttons leaves the dialog open.
  return false;
}

// Needs an open dialog, as it writes to the front entry. Typed and pasted text both come through
// here.
void SdlDialogs::insert(const std::string& utf8) {
  Open& d = open_.front();
  std::u32string add;
  for (char32_t c : utf8_decode(utf8)) {
    // Line breaks and tabs become spaces before the control characters are dropped, so pasted
    // words stay apart in the one-line field.
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (c < 0x20 || c == 0x7F) continue;
    add.push_back(c);
  }
  // The excess is cut from the end of the new text: with 998 code points present, a paste of 5
  // inserts 2.
  size_t room = kMaxInput > d.input.size() ? kMaxInput - d.input.size() : 0;
  if (add.size() > room) add.resize(room);
  d.input.insert(d.input.begin() + static_cast<long>(d.cursor), add.begin(), add.end());
  d.cursor += add.size();
  d.edited = SDL_GetTicks64();
}

void SdlDialogs::edit_key(const SDL_KeyboardEvent& k) {
  Open& d = open_.front();
  // The direction comes from the text typed so far and falls back to the prompt's when that has no
  // strong letter.
  const bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0, shift = (k.keysym.mod & KMOD_SHIFT) != 0;
  // Arrows move the way they point: in a right to left line, left is on.
  const bool field_rtl = bidi_line(utf8_encode(d.input), d.rtl).rtl;
  switch (k.keysym.sym) {
    case SDLK_BACKSPACE:
      if (d.cursor > 0) {
        d.input.erase(d.input.begin() + static_cast<long>(d.cursor) - 1);
        --d.cursor;
      }
      break;
    case SDLK_DELETE:
      if (d.cursor < d.input.size()) d.input.erase(d.input.begin() + static_cast<long>(d.cursor));
      break;
    case SDLK_LEFT:
    case SDLK_RIGHT: {
      // Forward means towards the end of the reading order: the left key in a right to left line
      // gives false != true, so the cursor index grows.
      bool forward = (k.keysym.sym == SDLK_RIGHT) != field_rtl;
      if (forward && d.cursor < d.input.size()) ++d.cursor;
      if (!forward && d.cursor > 0) --d.cursor;
      break;
    }
    case SDLK_HOME: d.cursor = 0; break;
    case SDLK_END: d.cursor = d.input.size(); break;
    case SDLK_v:
      if (ctrl && SDL_HasClipboardText()) {
        char* clip = SDL_GetClipboardText();
        if (clip) {
          insert(clip);
          // SDL hands out a copy of the clipboard text that the caller has to free.
          SDL_free(clip);
        }
      }
      break;
    case SDLK_INSERT:
      if (shift && SDL_HasClipboardText()) {
        char* clip = SDL_GetClipboardText();
        if (clip) {
          insert(clip);
          SDL_free(clip);
        }
      }
      break;
    default:
      // Other keys return without touching `edited`, so they do not restart the cursor's blinking.
      return;
  }
  d.edited = SDL_GetTicks64();
}

// True means the dialog took the event. While one is open, that includes keys, motion and wheel
// events it has no use for.
bool SdlDialogs::handle(const SDL_Event& e, const Viewport& view) {
  if (open_.empty()) return false;
  switch (e.type) {
    case SDL_KEYDOWN: {
      SDL_Keycode key = e.key.keysym.sym;
      if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        confirm();
      } else if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        cancel();
      } else if (open_.front().type == Type::text_input) {
        edit_key(e.key);
      }
      return true;
    }
    case SDL_TEXTINPUT:
      if (open_.front().type == Type::text_input) insert(e.text.text);
      return true;
    case SDL_KEYUP:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERMOTION:
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
      // A release acts only after a press seen while this dialog was in front.
      pressing_ = true;
      return true;
    case SDL_MOUSEBUTTONUP: {
      // SDL can also report a touch as a mouse event; that copy is skipped because SDL_FINGERUP
      // handles the tap. `pressing_` is left set for it.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      float x = 0, y = 0;
      view.point_to_layout(static_cast<float>(e.button.x), static_cast<float>(e.button.y), x, y);
      if (pressing_) press_at(x, y);
      pressing_ = false;
      return true;
    }
    case SDL_FINGERUP: {
      float x = 0, y = 0;
      // Finger positions arrive as fractions of the window, unlike the mouse's coordinates, hence
      // the other conversion.
      view.fraction_to_layout(e.tfinger.x, e.tfinger.y, x, y);
      if (pressing_) press_at(x, y);
      pressing_ = false;
      return true;
    }
    default:
      return false;
  }
}

// Breaks the prompt into lines that fit the panel, in reading order, then
// lays each line out for display.
void SdlDialogs::layout_prompt(Open& d) {
  float scale = draw_.view().scale;
  // The lines are kept until the view's scale changes. Even an empty prompt yields one line, so an
  // empty list means it was not laid out yet.
  if (d.lines_scale == scale && !d.lines.empty()) return;
  d.lines.clear();
  d.lines_scale = scale;
  const float width = kPanel.w - 2 * kPad;
  std::u32string all = utf8_decode(d.text);
  std::vector<std::u32string> paras(1);
  for (char32_t c : all) {
    if (c == '\n') {
      paras.emplace_back();
    } else if (c != '\r') {
      paras.back().push_back(c);
    }
  }
  auto fits = [&](const std::u32string& line) {
    // Measures the shaped form, since joined letters and ligatures differ in width from the
    // separate ones.
    return draw_.text_width(bidi_line(utf8_encode(line), d.rtl).visual, kPromptScale) <= width;
  };
  for (const auto& p : paras) {
    std::u32string current;
    size_t i = 0;
    // The bound includes p.size() so that an empty paragraph still makes one pass. For "ab cd" the
    // words start at 0 and 3, and i = 6 ends the loop.
    while (i <= p.size()) {
      size_t j = i;
      while (j < p.size() && p[j] != ' ') ++j;
      std::u32string candidate = current;
      if (!candidate.empty()) candidate.push_back(' ');
      candidate.insert(candidate.end(), p.begin() + static_cast<long>(i), p.begin() + static_cast<long>(j));
      // A word too wide for the panel is accepted on an empty line and is not split.
      if (current.empty() || fits(candidate)) {
        current = std::move(candidate);
      } else {
        d.lines.push_back(bidi_line(utf8_encode(current), d.rtl).visual);
        current.assign(p.begin() + static_cast<long>(i), p.begin() + static_cast<long>(j));
      }
      i = j + 1;
    }
    // Writes the paragraph's last line, which is blank for an empty paragraph, so blank lines in
    // the prompt survive.
    d.lines.push_back(bidi_line(utf8_encode(current), d.rtl).visual);
  }
}

void SdlDialogs::draw() {
  if (open_.empty()) return;
  Open& d = open_.front();
  // A clip left over from earlier drawing would cut the dialog.
  draw_.set_clip(nullptr);
  draw_.fill_rect({0, 0, kLayoutWidth, kLayoutHeight}, Color{0, 0, 0, 150});
  draw_.fill_rect({kPanel.x - 2, kPanel.y - 2, kPanel.w + 4, kPanel.h + 4}, Color{90, 80, 70, 255});
  draw_.fill_rect(kPanel, Color{250, 247, 240, 255});

  // The prompt, aligned to its reading side.
  layout_prompt(d);
  TextStyle ts;
  ts.scale = kPromptScale;
  ts.color = Color{30, 30, 30, 255};
  ts.halign = d.rtl ? HAlign::right : HAlign::left;
  // Spaced for the tallest line: Arabic lines are taller than Latin ones.
  float line_h = draw_.line_height(kPromptScale);
  for (const std::string& line : d.lines) line_h = std::max(line_h, draw_.line_height(kPromptScale, line));
  float top = kPanel.y + kPad;
  // The prompt has from y = 200 to 360 above a field, or to 450 without one. At a line height of
  // 40 that is 4 or 6 lines; lines beyond that are not drawn.
  float bottom = d.type == Type::text_input ? kField.y - 10 : kButtonY - 10;
  float x = d.rtl ? kPanel.x + kPanel.w - kPad : kPanel.x + kPad;
  for (const std::string& line : d.lines) {
    if (top + line_h > bottom) break;
    draw_.text(line, x, top, ts);
    top += line_h;
  }

  if (d.type == Type::text_input) {
    draw_.fill_rect({kField.x - 2, kField.y - 2, kField.w + 4, kField.h + 4}, Color{120, 110, 100, 255});
    draw_.fill_rect(kField, colors::white);
    BidiLine line = bidi_line(utf8_encode(d.input), d.rtl);
    std::u32string vis = utf8_decode(line.visual);
    auto prefix = [&](int n) {
      // Counts code points in display order; the result is the distance from the text's left end
      // to the edge after the n-th one.
      n = std::clamp(n, 0, static_cast<int>(vis.size()));
      return draw_.text_width(utf8_encode(std::u32string_view(vis.data(), static_cast<size_t>(n))),
                              kFieldScale);
    };
    const float inner = kField.w - 24;
    const float text_w = prefix(static_cast<int>(vis.size()));
    // The cursor stands at the leading edge of the letter after it, or at
    // the trailing edge of the last letter.
    float cx = line.rtl ? text_w : 0;
    const size_t n = d.input.size();
    if (n > 0) {
      // At the end of the text no letter follows the cursor, so it is placed by the last one.
      size_t c = d.cursor < n ? d.cursor : n - 1;
      // A letter merged into a ligature stands where its partner is.
      int v = line.to_visual[c];
      if (v < 0 && c + 1 < n) v = line.to_visual[c + 1];
      if (v < 0 && c > 0) v = line.to_visual[c - 1];
      v = std::max(v, 0);
      bool r = line.char_rtl[c];
      bool leading = d.cursor < n;
      // The leading edge is the right one for a right to left letter and the left one otherwise.
      // With the cursor before the first of three Arabic letters, that letter is at v = 2 and the
      // cursor stands at prefix(3), the full width.
      bool right_edge = leading == r;
      cx = right_edge ? prefix(v + 1) : prefix(v);
    }
    if (text_w <= inner) {
      // A negative scroll pushes short text to the right side: a width of 200 gives 200 - 716 =
      // -516, so the text starts at 798 and ends at 998, 12 inside the field.
      d.scroll = line.rtl ? text_w - inner : 0;
    } else {
      // A scroll outside the valid range, such as the negative one from when the text was still
      // short, is reset first. The next two steps then move it just far enough to bring the cursor
      // into view.
      if (d.scroll < 0 || d.scroll > text_w - inner) d.scroll = line.rtl ? text_w - inner : 0;
      if (cx - d.scroll > inner) d.scroll = cx - inner;
      if (cx - d.scroll < 0) d.scroll = cx;
    }
    float origin = kField.x + 12 - d.scroll;
    Rect clip{kField.x + 4, kField.y, kField.w - 8, kField.h};
    draw_.set_clip(&clip);
    TextStyle fs;
    fs.scale = kFieldScale;
    fs.color = colors::black;
    fs.valign = VAlign::middle;
    if (!line.visual.empty()) draw_.text(line.visual, origin, kField.y + kField.h / 2, fs);
    // Blinks, but stays on for a moment after each edit.
    unsigned long long since = SDL_GetTicks64() - d.edited;
    // The time counts from the last edit: the cursor shows up to 529 ms, hides from 530 to 1059
    // and shows again from 1060.
    if (since < 500 || (since / 530) % 2 == 0)
      draw_.fill_rect({origin + cx - 1, kField.y + 12, 2, kField.h - 24}, Color{20, 20, 160, 255});
    draw_.set_clip(nullptr);
  }

  auto button = [&](const Rect& r, const char* label, bool main) {
    if (r.w <= 0) return;
    draw_.fill_rect(r, main ? Color{40, 110, 70, 255} : Color{200, 195, 185, 255});
    TextStyle bs;
    bs.scale = kButtonScale;
    bs.color = main ? colors::white : Color{30, 30, 30, 255};
    bs.halign = HAlign::center;
    bs.valign = VAlign::middle;
    // The labels are stored in reading order, so they need the same layout step as the prompt.
    draw_.text(bidi_line(label).visual, r.x + r.w / 2, r.y + r.h / 2, bs);
  };
  bool q = d.type == Type::question;
  button(confirm_button(), q ? kYes : kOk, true);
  button(other_button(), q ? kNo : kCancel, false);
}

}  // namespace mk::sdl
