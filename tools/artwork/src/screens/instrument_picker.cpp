// The instrument picker: background and the 15 instrument buttons, each in
// an English (state 0) and an Arabic (state 1) picture.
#include <string>

#include "jobs.h"
#include "core/layout.h"
#include "svg.h"
#include "widgets.h"

namespace mk::art {

namespace {

using namespace layout::instrument_picker;

// Draws the picker as a background of empty trays and a separate card for each instrument and
// language. One index ties it together: p picks the table entry, the button rectangle and the
// sprite name, so entry 3 becomes inst_3 and belongs to button(3). Reordering the table therefore
// moves instruments to other buttons.
struct Instrument {
  // File name without folder or extension; card() adds both, and it may differ from the printed
  // name, as "aud" does from "Oud".
  const char* svg;
  const char* english;
  const char* arabic;
};
// In catalogue position order.
const Instrument kInstruments[15] = {
    {"piano", "Piyano", "بيانو"},     {"gitar", "Gitar", "كيتار"},       {"qanoon", "Qanoon", "قانون"},
    {"aud", "Oud", "عود"},            {"bazaq", "Bazaq", "بزق"},         {"watariat", "String", "وتريات"},
    {"bouq", "Bouq", "بوق"},          {"nay", "Nay", "ناي"},             {"violin", "Keman", "كمان"},
    {"mijuiz", "Mijuiz", "مجوز"},     {"klarnet", "klarnet", "كلارنت"},  {"accordion", "Accordion", "اكورديون"},
    {"rababa", "Rababa", "ربابة"},    {"cello", "Cello", "تشيلو"},       {"taud", "Oud Lp", "عود لوب"},
};

void card(cairo_t* cr, const std::string& svg_dir, int p, bool arabic) {
  // The size is taken from button 0 for every card, which relies on all fifteen buttons being
  // equally large.
  Rect r{0, 0, button(0).w, button(0).h};
  plate(cr, r, Look::normal, 16);
  Rect face = r.inset(8, 8);
  // A soft light behind the picture.
  glow(cr, face.cx(), face.y + 50, 10, 70, pal::brass.alpha(0.16));
  // The picture ends at face.y + 94, just above the caption box that starts at face.y + 96.
  draw_svg(cr, svg_dir + "/instruments/" + kInstruments[p].svg + ".svg", {face.cx() - 46, face.y + 2, 92, 92});
  TextSpec t{arabic ? kInstruments[p].arabic : kInstruments[p].english, {face.x + 6, face.y + 96, face.w - 12, 40},
             arabic ? 28.0 : 24.0, true, pal::cream};
  t.emboss = true;
  draw_text(cr, t);
}

void background(cairo_t* cr) {
  backdrop(cr, layout::kScreen, 0.06);
  title(cr, "اختر الآلة", kTitle, 34);
  // A negative inset enlarges the rectangle, so 4 units of tray show around each button.
  for (int p = 0; p < 15; ++p) tray(cr, button(p).inset(-4), 18);
  // The width is worked out so that the right edge stays at 1185 wherever the caption starts.
  tray(cr, {kSlotCaption.x, 619, 1177 - kSlotCaption.x + 8, 66}, 16);
  TextSpec cap{"اضغط خانة ثم آلة لحفظها فيها", {kSlotCaption.x + 10, kSlotCaption.y, kSlotCaption.w - 20, kSlotCaption.h},
               19, false, pal::muted};
  cap.align = Align::right;
  draw_text(cr, cap);
}

}  // namespace

void add_instrument_picker(Jobs& j, const Inputs& in) {
  j.file("Tone_BG.png", 1280, 720, background);
  for (int p = 0; p < 15; ++p) {
    for (int s = 0; s < 2; ++s) {
      j.sprite("inst_" + std::to_string(p), s, button(p).w, button(p).h,
               [dir = in.svg_dir, p, s](cairo_t* cr) { card(cr, dir, p, s == 1); });
    }
  }
}

}  // namespace mk::art
