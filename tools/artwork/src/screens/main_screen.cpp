// The main screen: its background panel and the buttons that sit on it.
#include <cmath>

#include "jobs.h"
#include "core/layout.h"
#include "widgets.h"

namespace mk::art {

namespace {

using namespace layout;
using namespace layout::main_screen;

// Paints the main screen's full 1280x720 background in one pass and queues it, together with a
// separate sprite for each button state, as drawing jobs. The background is built back to front:
// body and top bar first, then sliders, display and small keyboard, then trays and printed
// captions, so each later piece covers what lies beneath it. The background works in screen
// coordinates taken from the layout constants, while button sprites start at their own 0,0 and
// take just their size from the layout. add_main_screen ties both together by handing Jobs a name,
// a state number, a size and a drawing callback.
void slider_tracks(cairo_t* cr) {
  tray(cr, kSliderPanel, 12);
  for (int n = 0; n < 4; ++n) {
    double cx = kSliderX[n] + kSliderW / 2;
    // The groove the handle's centre line travels: 135 .. 255.
    Rect g{cx - 3.5, kHandleTopMax + kHandleH / 2 - 8, 7, 120 + 16};
    // The groove runs 8 px past the handle's travel at both ends, 127 to 263, so its rounded ends
    // stay clear of the end ticks.
    rounded_rect(cr, g, 3.5);
    set_color(cr, Rgba{0, 0, 0, 0.85});
    cairo_fill(cr);
    // The same outline moved down 1 px and stroked in a light wood tone reads as a lit lower edge,
    // which makes the groove look cut in.
    rounded_rect(cr, g.moved(0, 1), 3.5);
    set_color(cr, pal::woodhi.alpha(0.35));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // Ticks every tenth of the range, longer at the ends and the middle.
    for (int t = 0; t <= 10; ++t) {
      // Ten steps of 12 px cover the 120 px travel. Cairo's y grows downwards, so t = 0 lands at
      // 255, the bottom, and t = 10 at 135, the top.
      double y = kHandleTopMin + kHandleH / 2 - 12.0 * t;
      double len = (t % 5 == 0) ? 9 : 5;
      // Colour differs between long and short ticks, so each tick pair is stroked by itself
      // instead of gathering all of them into one path.
      set_color(cr, pal::brass.alpha(t % 5 == 0 ? 0.8 : 0.45));
      cairo_set_line_width(cr, 1);
      cairo_move_to(cr, cx - 8 - len, y);
      cairo_line_to(cr, cx - 8, y);
      cairo_move_to(cr, cx + 8, y);
      cairo_line_to(cr, cx + 8 + len, y);
      cairo_stroke(cr);
    }
    glass_window(cr, slider_value(n), 5);
  }
  // Captions are split over two lines and paired by index: slider 0 reads top[0] then bottom[0].
  // Both arrays must keep the order of kSliderX.
  const char* top[4] = {"صوت", "صوت", "سرعة", "سرعة"};
  const char* bottom[4] = {"الآلة", "الإيقاع", "الإيقاع", "العزف"};
  for (int n = 0; n < 4; ++n) {
    double cx = kSliderX[n] + kSliderW / 2;
    printed(cr, top[n], {cx - 34, 303, 68, 18}, 15);
    printed(cr, bottom[n], {cx - 34, 320, 68, 18}, 15);
  }
}

void mini_keyboard(cairo_t* cr) {
  Rect frame = kMiniKeys.inset(-6);
  soft_shadow(cr, frame, 8, 5, Rgba{0, 0, 0, 0.6}, 0, 2);
  rounded_rect(cr, frame, 8);
  set_color(cr, pal::ebony);
  cairo_fill(cr);
  brass_frame(cr, frame, 8, 1.8);
  const double w = kMiniKeys.w / 7;
  for (int i = 0; i < 7; ++i) {
    // Each key gives up 0.6 px on both sides, so a 1.2 px gap of the ebony frame shows between
    // neighbours.
    Rect k{kMiniKeys.x + i * w + 0.6, kMiniKeys.y, w - 1.2, kMiniKeys.h};
    rounded_rect(cr, k, 0, 0, 4, 4);
    fill_with(cr, linear(0, k.y, 0, k.bottom(), {{0, pal::ivory2}, {0.85, pal::ivory}, {1, pal::ivorylo}}));
  }
  // This shade along the top edge is laid before the black keys, so it darkens the ivory and
  // leaves them untouched.
  cairo_rectangle(cr, kMiniKeys.x, kMiniKeys.y, kMiniKeys.w, 8);
  fill_with(cr, linear(0, kMiniKeys.y, 0, kMiniKeys.y + 8, {{0, Rgba{0, 0, 0, 0.5}}, {1, Rgba{0, 0, 0, 0}}}));
  for (const auto& t : kToggles) {
    if (!t.black) continue;
    Rect k{t.cx - kMiniBlackW / 2, kMiniKeys.y, kMiniBlackW, kMiniBlackH};
    // The shadow is the key's own shape 2 px lower. The key painted next hides all but its bottom
    // edge.
    rounded_rect(cr, k.moved(0, 2), 0, 0, 4, 4);
    set_color(cr, Rgba{0, 0, 0, 0.4});
    cairo_fill(cr);
    rounded_rect(cr, k, 0, 0, 4, 4);
    fill_with(cr, linear(k.x, 0, k.right(), 0, {{0, hex(0x3a2c25)}, {0.5, pal::ebony2}, {1, pal::ebony}}));
  }
  // A dimple on each key where its toggle is.
  for (const auto& t : kToggles) {
    // Dimples come in a second pass over kToggles, after every key is down, so no key can cover
    // one.
    circle(cr, t.cx, t.cy, 17);
    // Black keys get a faint white rim and white keys a faint black one, since either tint would
    // vanish on its own colour. The list type is spelled out because a bare braced list can't be
    // an operand of the conditional operator.
    fill_with(cr, radial(t.cx, t.cy - 3, 4, 18,
                         t.black ? std::initializer_list<std::pair<double, Rgba>>{{0, Rgba{1, 1, 1, 0.02}},
                                                                                   {1, Rgba{1, 1, 1, 0.12}}}
                                 : std::initializer_list<std::pair<double, Rgba>>{{0, Rgba{0, 0, 0, 0.0}},
                                                                                   {1, Rgba{0, 0, 0, 0.12}}}));
    circle(cr, t.cx, t.cy, 17);
    set_color(cr, t.black ? pal::brass.alpha(0.45) : pal::brasslo.alpha(0.45));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
}

void display(cairo_t* cr) {
  glass_window(cr, kDisplay, 10);
  // Faint rules between the title and the four fields.
  cairo_set_line_width(cr, 0.8);
  set_color(cr, pal::brass.alpha(0.35));
  cairo_move_to(cr, kDisplay.x + 14, 152);
  cairo_line_to(cr, kDisplay.right() - 14, 152);
  // A new move_to starts a separate line in the same path, so the vertical rule and the one above
  // share a single stroke.
  cairo_move_to(cr, kDisplay.cx(), 158);
  cairo_line_to(cr, kDisplay.cx(), 214);
  cairo_stroke(cr);
  Rgba ic = pal::lcd.alpha(0.55);
  // Icons stand to the right of their text, where an Arabic line begins.
  draw_icon(cr, Icon::instrument, kInstrumentText.right() + 13, kInstrumentText.cy(), 17, ic);
  draw_icon(cr, Icon::rhythm, kRhythmText.right() + 13, kRhythmText.cy(), 17, ic);
  draw_icon(cr, Icon::maqam, kMaqamText.right() + 14, kMaqamText.cy(), 17, ic);
}

void pitch_bend_track(cairo_t* cr, const Rect& t) {
  Rect s{t.cx() - 5, t.y + 6, 10, t.h - 12};
  // The tray reaches 6 px beyond t on the left and right. A caller drawing into a canvas of its
  // own has to leave that room, as the pitchband_track sprite does.
  tray(cr, t.inset(-6, 0), 10);
  rounded_rect(cr, s, 5);
  set_color(cr, Rgba{0, 0, 0, 0.85});
  cairo_fill(cr);
  // Centre detent and end marks.
  set_color(cr, pal::brass.alpha(0.8));
  cairo_set_line_width(cr, 1.2);
  for (double y : {t.y + 20, t.cy(), t.bottom() - 20}) {
    // Comparing doubles with == works here because the middle value came from the same t.cy() call
    // on an unchanged rectangle.
    double len = y == t.cy() ? 14 : 8;
    cairo_move_to(cr, s.x - 3 - len, y);
    cairo_line_to(cr, s.x - 3, y);
    cairo_move_to(cr, s.right() + 3, y);
    cairo_line_to(cr, s.right() + 3 + len, y);
  }
  cairo_stroke(cr);
}

void main_background(cairo_t* cr) {
  // The instrument's body: a walnut panel over the upper part, the keybed below.
  ebony_fill(cr, kScreen);
  wood_panel(cr, {0, 0, 1280, kKeyTop}, 0, 7);
  arabesque(cr, {0, 60, 1280, kKeyTop - 60}, 72, pal::brass.alpha(0.045));
  // Top bar.
  cairo_rectangle(cr, 0, 0, 1280, 60);
  fill_with(cr, linear(0, 0, 0, 60, {{0, pal::ebony2}, {1, pal::ebony}}));
  // The brass strip covers y 59 to 61, hiding the seam between the bar and the wood at 60.
  cairo_rectangle(cr, 0, 59, 1280, 2);
  fill_with(cr, brass_pattern({0, 59, 1280, 2}));
  // Brand plate in the middle of the bar.
  set_color(cr, pal::brass);
  star8(cr, kBrand.x + 26, kBrand.cy(), 17, 11);
  cairo_fill(cr);
  set_color(cr, pal::ebony);
  // A smaller ebony star over the brass one leaves a brass outline, with the icon then placed in
  // its dark centre.
  star8(cr, kBrand.x + 26, kBrand.cy(), 12, 8);
  cairo_fill(cr);
  draw_icon(cr, Icon::maqam, kBrand.x + 26, kBrand.cy(), 15, pal::brasshi);
  draw_text(cr, {"MaqamKeys", {kBrand.x + 50, kBrand.y + 4, 200, 28}, 22, true, pal::brasshi, Align::center});
  draw_text(cr, {"مقام كيز", {kBrand.x + 50, kBrand.y + 30, 200, 22}, 16, false, pal::muted, Align::center});
  // The progress rail: the app fills it while a song plays.
  Rect rail = kProgress.inset(0, 3);
  rounded_rect(cr, rail, 2);
  set_color(cr, Rgba{0, 0, 0, 0.35});
  cairo_fill(cr);
  slider_tracks(cr);
  display(cr);
  mini_keyboard(cr);
  // Transport well.
  Rect well{492, 330, 300, 60};
  // A radius of 30 is half the well's 60 px height, which turns its ends into half circles.
  tray(cr, well, 30);
  // Quick-slot trays.
  tray(cr, {24, 341, 434, 47}, 12);
  tray(cr, {839, 341, 434, 47}, 12);
  // Labels printed under the modifier buttons and the label button.
  for (const auto& c : kModifiers) printed(cr, c.label, {c.r.x - 6, c.r.bottom() + 1, c.r.w + 12, 20}, 16);
  // Caption boxes are 6 px wider than the button on each side, so a label may run slightly past
  // its edges while staying centred.
  printed(cr, kSamble.label, {kSamble.r.x - 6, kSamble.r.bottom() + 1, kSamble.r.w + 12, 20}, 16);
  // Volume buttons' caption.
  draw_icon(cr, Icon::volume_up, kVolumeUp.r.cx(), 186, 18, pal::brass.alpha(0.8));
  printed(cr, "الصوت", {kVolumeUp.r.x - 10, 198, kVolumeUp.r.w + 20, 20}, 15);
  pitch_bend_track(cr, kBendTrack);
  printed(cr, "+", {kBendTrack.right() + 6, kBendTrack.y - 2, 18, 20}, 18);
  // The minus box ends 2 px below the track, mirroring the plus box that starts 2 px above it.
  // Both signs are thus centred 8 px inside their end.
  printed(cr, "−", {kBendTrack.right() + 6, kBendTrack.bottom() - 18, 18, 20}, 18);
  // The keybed under the keys, with a felt strip along the top.
  cairo_rectangle(cr, 0, kKeyTop - 4, 1280, 4);
  fill_with(cr, linear(0, kKeyTop - 4, 0, kKeyTop, {{0, pal::brasslo}, {1, pal::felt.darker(0.3)}}));
}

}  // namespace

void add_main_screen(Jobs& j, const Inputs&) {
  j.sprite("main_bg", 0, 1280, 720, main_background);

  // Matched to kNav by position, so reordering either list alone would put the wrong icon on a
  // button.
  const Icon nav_icons[8] = {Icon::library, Icon::online, Icon::songs,   Icon::save,
                             Icon::notation, Icon::sheet, Icon::training, Icon::mic};
  for (int i = 0; i < 8; ++i) {
    const Control& c = kNav[i];
    for (int s = 0; s < 2; ++s) {
      // c can be held by reference because it names an element of the layout table, not a loop
      // variable. The state and the icon are copied, as s and nav_icons are gone once this
      // function returns.
      j.sprite(c.sprite, s, c.r.w, c.r.h, [&c, s, ic = nav_icons[i]](cairo_t* cr) {
        wide_button(cr, {0, 0, c.r.w, c.r.h}, ic, c.label, s ? Look::pressed : Look::normal, 17);
      });
    }
  }
  const Icon mod_icons[4] = {Icon::echo, Icon::octave, Icon::dual, Icon::vibrato};
  for (int i = 0; i < 4; ++i) {
    const Control& c = kModifiers[i];
    for (int s = 0; s < 2; ++s) {
      j.sprite(c.sprite, s, c.r.w, c.r.h, [&c, s, ic = mod_icons[i]](cairo_t* cr) {
        Rect b{0, 0, c.r.w, c.r.h};
        // State 1 is lit here, not pressed as on the navigation buttons, and the icon changes
        // colour with it.
        plate(cr, b, s ? Look::lit : Look::normal);
        draw_icon(cr, ic, b.cx(), b.cy() - 6, 24, s ? pal::ivory : pal::brasshi);
      });
    }
  }
  for (int s = 0; s < 2; ++s) {
    j.sprite(kSamble.sprite, s, kSamble.r.w, kSamble.r.h, [s](cairo_t* cr) {
      Rect b{0, 0, kSamble.r.w, kSamble.r.h};
      plate(cr, b, s ? Look::lit : Look::normal);
      draw_icon(cr, Icon::labels, b.cx(), b.cy() - 6, 26, s ? pal::ivory : pal::brasshi);
    });
    j.sprite(kVolumeUp.sprite, s, kVolumeUp.r.w, kVolumeUp.r.h, [s](cairo_t* cr) {
      icon_button(cr, {0, 0, kVolumeUp.r.w, kVolumeUp.r.h}, Icon::plus, s ? Look::pressed : Look::normal, 22);
    });
    j.sprite(kVolumeDown.sprite, s, kVolumeDown.r.w, kVolumeDown.r.h, [s](cairo_t* cr) {
      icon_button(cr, {0, 0, kVolumeDown.r.w, kVolumeDown.r.h}, Icon::minus, s ? Look::pressed : Look::normal, 22);
    });
    j.sprite(kGotoTone.sprite, s, kGotoTone.r.w, kGotoTone.r.h, [s](cairo_t* cr) {
      wide_button(cr, {0, 0, kGotoTone.r.w, kGotoTone.r.h}, Icon::instrument, "الآلات",
                  s ? Look::pressed : Look::normal, 21);
    });
    j.sprite(kGotoMkamat.sprite, s, kGotoMkamat.r.w, kGotoMkamat.r.h, [s](cairo_t* cr) {
      wide_button(cr, {0, 0, kGotoMkamat.r.w, kGotoMkamat.r.h}, Icon::maqam, "المقامات",
                  s ? Look::pressed : Look::normal, 21);
    });
    j.sprite(kGotoEkaa.sprite, s, kGotoEkaa.r.w, kGotoEkaa.r.h, [s](cairo_t* cr) {
      wide_button(cr, {0, 0, kGotoEkaa.r.w, kGotoEkaa.r.h}, Icon::rhythm, "الإيقاعات",
                  s ? Look::pressed : Look::normal, 18);
    });
  }

  // Pitch bend: the knob, and the track for screens that draw it themselves.
  j.sprite("pitchband_knob", 0, kBendKnob.w, kBendKnob.h, [](cairo_t* cr) {
    // The 4 px margin on all sides leaves room in the sprite for the knob's soft shadow.
    Rect b{4, 4, kBendKnob.w - 8, kBendKnob.h - 8};
    soft_shadow(cr, b, b.h / 2, 4, Rgba{0, 0, 0, 0.7}, 0, 3);
    rounded_rect(cr, b, b.h / 2);
    fill_with(cr, brass_pattern(b));
    // The dark face is 3 px smaller all round, so what remains of the brass beneath forms the rim.
    Rect f = b.inset(3);
    rounded_rect(cr, f, f.h / 2);
    fill_with(cr, linear(0, f.y, 0, f.bottom(), {{0, hex(0x4a372c)}, {0.5, pal::ebony2}, {1, pal::ebony}}));
    cairo_rectangle(cr, f.x + 8, f.cy() - 1.2, f.w - 16, 2.4);
    set_color(cr, pal::brasshi);
    cairo_fill(cr);
  });
  j.sprite("pitchband_track", 0, kBendTrack.w + 12, kBendTrack.h, [](cairo_t* cr) {
    // Starting at x = 6 in a canvas 12 px wider than the track leaves exactly the 6 px the tray
    // adds on each side.
    pitch_bend_track(cr, {6, 0, kBendTrack.w, kBendTrack.h});
  });
}

}  // namespace mk::art
