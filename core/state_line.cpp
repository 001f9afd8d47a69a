/*
 * Picks the wording for the app's language and draws it in one fixed text style, shaping Arabic on
 * the way and passing English on unchanged.
 */
#include "core/state_line.h"

#include "text/arabic_shaping.h"

namespace mk {

std::string in_app_language(const App& app, std::string_view arabic, std::string_view english) {
  // Each `lang` other than 1, 0 included, gives Arabic.
  return app.lang == 1 ? std::string(english) : adjust_arabic_text(arabic);
}

void draw_state_line(App& app, std::string_view arabic, std::string_view english, float cx,
                     float cy, float width, Color color) {
  TextStyle ts;
  ts.color = color;
  ts.scale = 0.85f;
  ts.halign = HAlign::center;
  ts.valign = VAlign::middle;
  ts.wrap_width = width;
  app.draw().text(in_app_language(app, arabic, english), cx, cy, ts);
}

}  // namespace mk
