/*
 * Builds the intonation screen from objects that share app.intonation, read afresh at each draw,
 * and the selection held by intonation_classes. A lift on a list row chooses a system; a lift on a
 * cell picks the cents value that the step buttons act on, which they look up through app.rt.
 * Changes go through the functions of intonation_choice, which check the value, re-tune the keys
 * and save, so the drawing code needs no notice of a change. Saving Scala files takes two steps: a
 * button opens a text dialog, and the answer arrives later in async.
 */
#include "tuning/intonation_screen.h"

#include <cmath>
#include <cstdio>

#include "core/palette.h"
#include "text/bidi_text.h"
#include "tuning/intonation_choice.h"
#include "tuning/tuning_systems.h"

namespace mk {

namespace {

// Where everything sits, in the 1280 x 720 layout.
namespace lay {
constexpr Rect kTitle{0, 14, 1280, 64};
constexpr int kRows = 8;  // systems shown a page
// Rows are 46 high at steps of 52, which leaves gaps of 6 between them. The last one, row 7, ends
// at 96 + 364 + 46 = 506, just above kMore at 512.
constexpr Rect row(int i) { return {700, 96 + 52.0 * i, 540, 46}; }
constexpr Rect kMore{700, 96 + 52.0 * kRows, 540, 36};
constexpr Rect kSource{40, 96, 620, 290};
constexpr Rect kCellCaption{40, 398, 1196, 30};
// Twelve cells at steps of 100 end at 40 + 1100 + 96 = 1236, the right edge of kCellCaption.
constexpr Rect cell(int c) { return {40 + 100.0 * c, 430, 96, 120}; }
// The cell's two values: the natural's cents, the lowered form's cents.
constexpr Rect natural_box(const Rect& r) { return {r.x + 6, r.y + 30, r.w - 12, 40}; }
constexpr Rect lowered_box(const Rect& r) { return {r.x + 6, r.y + 74, r.w - 12, 40}; }
// In the order of intonation_button::Action, which indexes this table. kReference fills the space
// from 670 to 890 between the two reference steps.
constexpr Rect kButtons[6] = {{40, 560, 120, 56},  {170, 560, 120, 56}, {300, 560, 220, 56},
                              {600, 560, 70, 56},  {890, 560, 70, 56},  {1000, 560, 240, 56}};
constexpr Rect kReference{670, 560, 220, 56};
constexpr Rect kBack{40, 640, 160, 50};
constexpr Rect kPickerButton{1000, 632, 240, 50};  // on the maqam picker
}  // namespace lay

constexpr Color kBackground = palette::background;
constexpr Color kGold = palette::gold;
constexpr Color kPanel = palette::wood;
constexpr Color kChosen = palette::chosen;
constexpr Color kByHand{40, 90, 140, 255};

// For text handed to Draw, so Arabic is put in display order here. Dialog text goes through said()
// instead, or it would be shaped twice.
std::string pick(const App& app, const char* ar, const char* en) {
  return app.lang == 2 ? bidi_display(std::string_view(ar)) : en;
}

// Code points a line of the source holds at scale 0.8: the box's width over
// a wide average glyph (0.55 of the 24-unit base size).
size_t chars_per_line(double width, float scale) { return static_cast<size_t>(width / (24 * 0.55 * scale)); }

void box(App& app, const Rect& r, Color fill, const std::string& label, float scale = 1) {
  Draw& d = app.draw();
  // The gold goes down first and the fill covers all but a rim of 2 units, which is left as the
  // border.
  d.fill_rect(r, kGold);
  d.fill_rect(r.inset(2), fill);
  TextStyle ts;
  ts.color = colors::white;
  ts.halign = HAlign::center;
  ts.valign = VAlign::middle;
  ts.scale = scale;
  d.text(label, static_cast<float>(r.x + r.w / 2), static_cast<float>(r.y + r.h / 2), ts);
}

std::string number(double v, const char* format) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// A dialog's text in the interface's language, in reading order: the dialog
// shapes it itself.
std::string said(const App& app, const char* ar, const char* en) { return app.lang == 2 ? ar : en; }

// A problem told in the interface's language (the detail stays as written).
void tell(App& app, const char* ar, const char* en, const std::string& detail = "") {
  app.pf.dialogs.message(said(app, ar, en) + (detail.empty() ? "" : ": " + detail));
}

}  // namespace

namespace {

// The system's name in the interface's language, not yet shaped.
std::string unshaped_name(const App& app, const std::string& name) {
  // A Scala file has no translated name and goes by its own in both languages.
  if (const TuningSystem* s = find_system(name)) return app.lang == 2 ? s->arabic : s->english;
  return name;
}

}  // namespace

std::string system_display_name(const App& app, const std::string& name) {
  const std::string n = unshaped_name(app, name);
  return app.lang == 2 ? bidi_display(std::string_view(n)) : n;
}

ScreenDef intonation_screen(App& app) {
  ScreenDef s{kIntonationScreen, {}};
  s.objects.push_back([&app] { return std::make_unique<intonation_list>(app); });
  s.objects.push_back([&app] { return std::make_unique<intonation_classes>(app); });
  // The count must match the Action enum and the tables of six it indexes. The lambda copies `a`,
  // since a reference to it would dangle once the loop has ended.
  for (int a = 0; a < 6; ++a)
    s.objects.push_back([&app, a] {
      return std::make_unique<intonation_button>(app, static_cast<intonation_button::Action>(a));
    });
  s.objects.push_back([&app] { return std::make_unique<intonation_back>(app); });
  return s;
}

// ---- mkam_intonation ----

mkam_intonation::mkam_intonation(App& app) : AppObject(app) {
  area = lay::kPickerButton;
  depth = 30;
}

void mkam_intonation::released_on(int, const TouchPoint&) { app.goto_screen(kIntonationScreen); }

void mkam_intonation::draw() {
  // The name may hold digits or Latin letters: it keeps its own order after
  // the label, which reads from the right.
  const std::string n = unshaped_name(app, app.intonation.system);
  box(app, area, kPanel, app.lang == 2 ? bidi_display("الضبط: " + isolate(n)) : "Intonation: " + n, 0.7f);
}

// ---- intonation_list ----

void intonation_list::create() {
  names_ = intonation_choices(app);
  // Opens the list on the page of the system in use: index 10 gives 10 / 8, page 1. With no match
  // page_ keeps its value.
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == app.intonation.system) page_ = static_cast<int>(i) / lay::kRows;
}

void intonation_list::touch_released(int, const TouchPoint& p) {
  // Rounds up: 17 names give (17 + 7) / 8 = 3 pages. With a single page the More box takes no
  // lifts, and draw() leaves it out by the same limit.
  const int pages = (static_cast<int>(names_.size()) + lay::kRows - 1) / lay::kRows;
  if (pages > 1 && lay::kMore.contains(p.x, p.y)) {
    page_ = (page_ + 1) % pages;
    return;
  }
  for (int i = 0; i < lay::kRows; ++i) {
    const size_t at = static_cast<size_t>(page_ * lay::kRows + i);
    if (at >= names_.size() || !lay::row(i).contains(p.x, p.y)) continue;
    std::string e = choose_intonation(app, names_[at]);
    if (!e.empty())
      tell(app, "تعذر استخدام ملف الضبط", "The tuning file cannot be used", e);
  }
}

void intonation_list::draw() {
  Draw& d = app.draw();
  d.set_background(kBackground, kNoPicture);
  TextStyle title;
  title.color = kGold;
  title.halign = HAlign::center;
  title.valign = VAlign::middle;
  title.scale = 1.4f;
  d.text(pick(app, "نظام الضبط", "Intonation"), static_cast<float>(lay::kTitle.x + lay::kTitle.w / 2),
         static_cast<float>(lay::kTitle.y + lay::kTitle.h / 2), title);
  for (int i = 0; i < lay::kRows; ++i) {
    const size_t at = static_cast<size_t>(page_ * lay::kRows + i);
    if (at >= names_.size()) break;
    box(app, lay::row(i), names_[at] == app.intonation.system ? kChosen : kPanel,
        system_display_name(app, names_[at]));
  }
  if (names_.size() > static_cast<size_t>(lay::kRows)) box(app, lay::kMore, kPanel, pick(app, "المزيد", "More"), 0.8f);
  // The source of the system in the interface's language: Arabic broken
  // into lines in reading order, each line laid out and set to the right.
  TextStyle ts;
  ts.color = colors::white;
  ts.scale = 0.8f;
  // Only a built-in system has a source text; for a Scala file this is null and the file's name is
  // shown in its place.
  const TuningSystem* s = app.intonation.builtin ? find_system(app.intonation.system) : nullptr;
  if (app.lang == 2) {
    const std::string about = s ? s->source_arabic : app.intonation.system;
    ts.halign = HAlign::right;
    float y = static_cast<float>(lay::kSource.y);
    // At width 620 and scale 0.8 a line holds 620 / 10.56, so 58 code points. Lines are 24 units
    // apart, so at most 13 are drawn: the last starts at y 384, and the next, at 408, would lie
    // past the box's end at 386.
    for (const std::string& line : bidi_lines(about, chars_per_line(lay::kSource.w, ts.scale))) {
      if (y > lay::kSource.y + lay::kSource.h) break;
      d.text(line, static_cast<float>(lay::kSource.x + lay::kSource.w), y, ts);
      y += 24 * ts.scale * 1.25f;
    }
  } else {
    ts.wrap_width = static_cast<float>(lay::kSource.w);
    d.text(s ? s->source : app.intonation.system, static_cast<float>(lay::kSource.x),
           static_cast<float>(lay::kSource.y), ts);
  }
  box(app, lay::kReference, kPanel, "A4 = " + number(app.intonation.reference, "%.1f") + " Hz", 0.8f);
}

// ---- intonation_classes ----

void intonation_classes::touch_released(int, const TouchPoint& p) {
  for (int c = 0; c < kPitchClasses; ++c) {
    const Rect r = lay::cell(c);
    if (!r.contains(p.x, p.y)) continue;
    selected = c;
    // The lowered box starts 74 below the cell's top, at y 504; a lift anywhere above that, the
    // class name included, selects the natural.
    natural = p.y < lay::lowered_box(r).y;
  }
}

void intonation_classes::draw() {
  TextStyle caption;
  caption.color = kGold;
  caption.scale = 0.8f;
  caption.halign = HAlign::center;
  app.draw().text(pick(app, "السنتات: الطبيعية عن السلم المعدل، والمخفضة عن طبيعيتها",
                       "Cents: each natural from equal temperament, each lowered note from its natural"),
                  static_cast<float>(lay::kCellCaption.x + lay::kCellCaption.w / 2),
                  static_cast<float>(lay::kCellCaption.y), caption);
  for (int c = 0; c < kPitchClasses; ++c) {
    const Rect r = lay::cell(c);
    const size_t at = static_cast<size_t>(c);
    box(app, r, kPanel, "");
    TextStyle ts;
    ts.color = colors::white;
    ts.halign = HAlign::center;
    ts.valign = VAlign::middle;
    app.draw().text(kClassNames[at], static_cast<float>(r.x + r.w / 2), static_cast<float>(r.y + 15), ts);
    // Chosen: green; set by hand: blue.
    auto fill = [&](bool form, double by_hand) {
      // The selection is tested first, so a selected value shows green even when it was set by
      // hand.
      return c == selected && natural == form ? kChosen : !std::isnan(by_hand) ? kByHand : kPanel;
    };
    // The number shown is the value in effect; the entry by hand, NaN when unset, only decides the
    // colour.
    box(app, lay::natural_box(r), fill(true, app.intonation.user_natural[at]),
        number(app.intonation.natural_cents(c), "%+.1f"), 0.8f);
    box(app, lay::lowered_box(r), fill(false, app.intonation.user_lowered[at]),
        number(app.intonation.lowered_cents(c), "%+.1f"), 0.8f);
  }
}

// ---- intonation_button ----

intonation_button::intonation_button(App& app, Action action) : AppObject(app), action_(action) {
  area = lay::kButtons[action];
}

const char* intonation_button::kind() const {
  static constexpr const char* kKinds[6] = {"intonation_cents_down", "intonation_cents_up",
                                            "intonation_reset",      "intonation_reference_down",
                                            "intonation_reference_up", "intonation_save"};
  return kKinds[action_];
}

void intonation_button::released_on(int, const TouchPoint&) {
  // Without an intonation_classes object the fallback is class 4 in its lowered form, the same as
  // that object's initial selection.
  const intonation_classes* classes = app.rt.find<intonation_classes>();
  const int c = classes ? classes->selected : 4;
  const bool natural = classes && classes->natural;
  // Steps from the value in effect, as the entry by hand may be NaN. The first step thus turns a
  // system's value into one set by hand: -50.0 becomes -49.0 with cents_up.
  const double now = natural ? app.intonation.natural_cents(c) : app.intonation.lowered_cents(c);
  switch (action_) {
    case cents_down:
    case cents_up: {
      // One cent a step, keeping any fraction a system or a file gave.
      const double next = now + (action_ == cents_up ? 1 : -1);
      // Clamped so that a step near a limit lands on it instead of being refused: 99.5 and one up
      // give 100.
      set_class_cents(app, c, std::clamp(next, kMinCents, kMaxCents), natural);
      break;
    }
    case reset:
      reset_class_cents(app);
      break;
    case reference_down:
    case reference_up:
      set_reference(app, std::clamp(app.intonation.reference + (action_ == reference_up ? 1 : -1), kMinReference,
                                    kMaxReference));
      break;
    case save:
      // Only the handle is kept here; export_scala runs in async once the answer has come. The
      // name of a Scala file in use is offered again, but a built-in one is not, since
      // export_scala refuses it.
      dialog_ = app.pf.dialogs.text_input(said(app, "ادخل اسم ملف الضبط", "Enter a name for the tuning file"),
                                          app.intonation.builtin ? "" : app.intonation.system);
      break;
  }
}

void intonation_button::async(const AsyncEvent& e) {
  if (e.kind != AsyncKind::dialog || e.handle != dialog_) return;
  // Cleared before the work, so that the same answer is not handled twice. A cancelled dialog or
  // an empty name then ends without a message.
  dialog_ = kNoHandle;
  if (e.answer != DialogAnswer::ok || e.text.empty()) return;
  std::string problem = export_scala(app, e.text);
  if (problem.empty())
    tell(app, "تم حفظ ملف الضبط", "The tuning file was saved", e.text);
  else
    tell(app, "تعذر حفظ ملف الضبط", "The tuning file could not be saved", problem);
}

void intonation_button::draw() {
  // The signs and numbers are drawn as they are: shaping would turn "-1"
  // around.
  static constexpr const char* kSigns[6] = {"-1", "+1", "", "-", "+", ""};
  static constexpr const char* kArabic[6] = {"", "", "إعادة الضبط", "", "", "حفظ ملف سكالا"};
  static constexpr const char* kEnglish[6] = {"", "", "Reset", "", "", "Save Scala files"};
  // An empty entry in kSigns sends the button to the translated labels, so an action needs text
  // either there or in both language tables.
  box(app, area, kPanel, *kSigns[action_] ? kSigns[action_] : pick(app, kArabic[action_], kEnglish[action_]));
}

// ---- intonation_back ----

intonation_back::intonation_back(App& app) : Button(app, "mkam_back", lay::kBack) {}

void intonation_back::released_on(int, const TouchPoint&) { app.goto_screen(screens::mkamat); }

void intonation_back::draw() {
  state = app.lang == 2 ? 1 : 0;  // the picture follows the language
  Button::draw();
}

}  // namespace mk
