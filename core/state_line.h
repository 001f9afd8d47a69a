// The one short line a screen shows where something is missing or failing
// (an empty list, a server that cannot be reached, no microphone): in the
// app's language, Arabic shaped for drawing, centred on a point.
#pragma once

#include <string>
#include <string_view>

#include "core/app.h"

namespace mk {

// The text of the app's language (English when `lang` is 1), as display
// text.
std::string in_app_language(const App& app, std::string_view arabic, std::string_view english);

// Draws that line centred on (cx, cy), wrapped to `width`.
void draw_state_line(App& app, std::string_view arabic, std::string_view english, float cx,
                     float cy, float width = 900, Color color = Color{235, 225, 200, 255});

}  // namespace mk
