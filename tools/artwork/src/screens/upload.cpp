// The upload screen: its song grid ("PicShare_BG.png") and the country
// chooser ("savetasneefcountry.png").
#include "countries.h"
#include "grid_screen.h"
#include "jobs.h"
#include "core/layout.h"
#include "widgets.h"

namespace mk::art {

namespace {

void country_chooser(cairo_t* cr) {
  using namespace layout::upload;
  // A veil over the paused upload screen and a panel around the buttons.
  cairo_rectangle(cr, 0, 0, 1280, 720);
  set_color(cr, Rgba{0, 0, 0, 0.72});
  cairo_fill(cr);
  Rect p{250, 210, 812, 310};
  panel(cr, p, 18, 91);
  TextSpec t{"اختر بلد المعزوفة", {p.x, p.y + 18, p.w, 50}, 32, true, pal::brasshi};
  t.shadow = true;
  draw_text(cr, t);
  draw_text(cr, {"Choose the song's country", {p.x, p.y + 66, p.w, 30}, 18, false, pal::muted});
  for (int n = 1; n <= 9; ++n) {
    Rect b = country(n).inset(4, 3);
    plate(cr, b.inset(-3), Look::normal, 10);
    TextSpec c{kCountries[n - 1].arabic, b.inset(6, 2), 24, true, pal::cream};
    c.emboss = true;
    draw_text(cr, c);
  }
}

}  // namespace

void add_upload(Jobs& j, const Inputs&) {
  j.file("PicShare_BG.png", 1280, 720, [](cairo_t* cr) { song_grid(cr, "اختر معزوفة لرفعها"); });
  j.file("savetasneefcountry.png", 1280, 720, country_chooser);
}

}  // namespace mk::art
