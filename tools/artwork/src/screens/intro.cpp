// The intro screen: its two language pictures, the enter button, the two
// link buttons, the promotion icons and the language toggle.
#include "emblem.h"
#include "jobs.h"
#include "core/layout.h"
#include "widgets.h"

namespace mk::art {

namespace {

using namespace layout::intro;

// Paints the whole intro background once per language and, as separate sprites, the buttons and
// icons that lie over it. The language only changes texts and type sizes in the background; the
// emblem is drawn finished, because its build-up argument is left at the default of 1. For
// intro_bg, state 0 is Arabic and state 1 English.
void intro_picture(cairo_t* cr, bool arabic) {
  backdrop(cr, layout::kScreen, 0.06);
  glow(cr, 640, 200, 40, 420, pal::wood2.alpha(0.5));
  emblem(cr, 640, 170, 110);
  TextSpec name{arabic ? "مقام كيز" : "MaqamKeys", {0, 292, 1280, 80}, arabic ? 62.0 : 58.0, true, pal::brasshi};
  name.shadow = true;
  draw_text(cr, name);
  TextSpec tag{arabic ? "لوحة المفاتيح الشرقية: ربع تون، مقامات وإيقاعات"
                      : "The oriental keyboard: quarter tones, maqamat and rhythms",
               {140, 376, 1000, 40}, arabic ? 26.0 : 24.0, false, pal::cream};
  draw_text(cr, tag);
  draw_text(cr, {arabic ? "MaqamKeys" : "مقام كيز", {0, 418, 1280, 34}, 20, false, pal::muted});
  // A strip of keys along the bottom edge.
  for (int k = 0; k < 23; ++k) {
    // Keys are 55 wide at steps of 56, which leaves a gap of 1. The strip runs from -4 to 1283 and
    // down to 744, so it is cut by the 1280 x 720 picture on three sides and seems to continue
    // beyond it.
    Rect w{k * 56.0 - 4, 604, 55, 140};
    rounded_rect(cr, w, 0, 0, 6, 6);
    fill_with(cr, linear(0, w.y, 0, w.bottom(), {{0, pal::ivory.alpha(0.10)}, {1, pal::ivory.alpha(0.02)}}));
    int n = k % 7;
    // Counting from C, positions 2 and 6 are E and B, which have no black key after them; k = 9
    // gives 2 again and is skipped too.
    if (n != 2 && n != 6) {
      // Half of its 32 width lies on each side of the white key's right edge.
      rounded_rect(cr, {w.right() - 16, 604, 32, 70}, 0, 0, 4, 4);
      set_color(cr, Rgba{0, 0, 0, 0.35});
      cairo_fill(cr);
    }
  }
  cairo_rectangle(cr, 0, 600, 1280, 3);
  fill_with(cr, brass_pattern({0, 600, 1280, 3}));
}

void app_icon(cairo_t* cr, Icon icon, const Rgba& face, const char* name) {
  // The fixed box needs a sprite of 96 x 96 to keep an even margin of 4 for the shadow.
  Rect b{4, 4, 88, 88};
  soft_shadow(cr, b, 22, 4, Rgba{0, 0, 0, 0.6}, 0, 3);
  rounded_rect(cr, b, 22);
  fill_with(cr, linear(0, b.y, 0, b.bottom(), {{0, face.lighter(0.2)}, {1, face.darker(0.35)}}));
  stroke_rrect(cr, b.inset(1), 21, pal::brasshi, 2);
  // The icon is centred 7 above the middle to clear the caption, which fills 68 to 86.
  draw_icon(cr, icon, b.cx(), b.cy() - 7, 44, pal::ivory);
  draw_text(cr, {name, {b.x + 4, b.bottom() - 24, b.w - 8, 18}, 13, true, pal::ivory});
}

}  // namespace

void add_intro(Jobs& j, const Inputs&) {
  j.sprite("intro_bg", 0, 1280, 720, [](cairo_t* cr) { intro_picture(cr, true); });
  j.sprite("intro_bg", 1, 1280, 720, [](cairo_t* cr) { intro_picture(cr, false); });
  for (int s = 0; s < 2; ++s) {
    j.sprite("btn_enter", s, kEnter.w, kEnter.h, [s](cairo_t* cr) {
      Rect b{0, 0, kEnter.w, kEnter.h};
      plate(cr, b.inset(6), s ? Look::pressed : Look::lit, 30);
      draw_icon(cr, Icon::play, b.right() - 52, b.cy(), 28, pal::ivory);
      // The label box ends 70 short of the right edge, leaving that end to the play icon centred
      // 52 from it.
      TextSpec t{"ابدأ العزف", {b.x + 30, b.y, b.w - 100, b.h}, 30, true, pal::ivory};
      t.emboss = true;
      draw_text(cr, t);
    });
  }
  j.sprite("btn_link_maker", 0, kLinkMaker.w, kLinkMaker.h, [](cairo_t* cr) {
    wide_button(cr, {0, 0, kLinkMaker.w, kLinkMaker.h}, Icon::globe, "موقعنا  ·  Website", Look::normal, 18);
  });
  j.sprite("btn_link_privacy", 0, kLinkPrivacy.w, kLinkPrivacy.h, [](cairo_t* cr) {
    wide_button(cr, {0, 0, kLinkPrivacy.w, kLinkPrivacy.h}, Icon::shield, "الخصوصية  ·  Privacy", Look::normal, 18);
  });
  j.sprite("promo_1", 0, kPromo1.w, kPromo1.h, [](cairo_t* cr) { app_icon(cr, Icon::tuner, pal::emeraldlo, "Oud Tuner"); });
  j.sprite("promo_2", 0, kPromo2.w, kPromo2.h, [](cairo_t* cr) { app_icon(cr, Icon::drum, pal::rubylo, "Darbuka"); });
  // Language toggle: state 0 while picture A (Arabic) shows, offering English.
  j.sprite("btn_lang", 0, kLang.w, kLang.h, [](cairo_t* cr) {
    wide_button(cr, {0, 0, kLang.w, kLang.h}, Icon::globe, "English", Look::normal, 17);
  });
  j.sprite("btn_lang", 1, kLang.w, kLang.h, [](cairo_t* cr) {
    wide_button(cr, {0, 0, kLang.w, kLang.h}, Icon::globe, "عربي", Look::normal, 19);
  });
}

}  // namespace mk::art
