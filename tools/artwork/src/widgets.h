// The recurring parts of the pictures: panels, button plates, keys, marks.
#pragma once

#include <string>

#include "canvas.h"
#include "color.h"
#include "icons.h"
#include "paint.h"

namespace mk::art {

enum class Look { normal, lit, disabled, pressed };

// Full-screen backdrop: ebony with a faint arabesque.
void backdrop(cairo_t* cr, const Rect& r, double pattern_alpha = 0.05);
// A raised wood panel with a brass edge and a shadow.
void panel(cairo_t* cr, const Rect& r, double radius, unsigned seed);
// A recessed tray (darker wood, inner shadow).
void tray(cairo_t* cr, const Rect& r, double radius);
// A title plate: centred text between two brass rules.
void title(cairo_t* cr, const std::string& text, const Rect& r, double size = 30);
// Gold text printed on a panel.
void printed(cairo_t* cr, const std::string& text, const Rect& r, double size, Align a = Align::center,
             bool bold = true);

// A button plate filling r (the sprite's whole picture, with a margin for
// the shadow), with its state's look.
void plate(cairo_t* cr, const Rect& r, Look look, double radius = 9);
void icon_button(cairo_t* cr, const Rect& r, Icon icon, Look look, double icon_size = 26);
// A plate with an icon and a text beside it (reading order decides the side).
void wide_button(cairo_t* cr, const Rect& r, Icon icon, const std::string& text, Look look,
                 double text_size = 19);
// A round brass-rimmed button (transport).
void round_button(cairo_t* cr, double cx, double cy, double radius, const Rgba& face, Look look);

// Keys.
enum class KeyState { up, pressed, played };
void white_key(cairo_t* cr, const Rect& r, KeyState s);
void black_key(cairo_t* cr, const Rect& r, KeyState s);

// The quarter-tone mark: a disc with the half-flat sign; `on_black` picks
// the form drawn on black keys.
void qt_mark(cairo_t* cr, double cx, double cy, double radius, bool on_black);

// A slot of a quick-slot row.
void slot(cairo_t* cr, const Rect& r, bool highlighted);

}  // namespace mk::art
