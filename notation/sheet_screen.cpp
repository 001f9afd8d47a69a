/*
 * Shows a stored sheet picture as one long moving staff and lets the user share it. On entry the
 * controller resolves linknotat2 to a storage path, loads the picture, cuts it into two strips and
 * frees the original. From then on tttt, the distance scrolled, is the one value that places both
 * strips: step raises it, touches and the replay button reset it, and draw subtracts it from each
 * strip's x. Sharing goes back to the stored file, not to the strips.
 */
#include "notation/sheet_screen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "core/key_labels.h"
#include "core/keyboard.h"
#include "core/layout.h"
#include "core/navigation.h"
#include "core/state_line.h"
#include "performance/player.h"
#include "rhythm/rhythm_playback.h"
#include "tuning/main_controls.h"
#include "tuning/quarter_tone_toggles.h"

namespace mk {

namespace {
namespace V = sheet_view;
namespace L = layout::sheet;

constexpr Color kText{245, 240, 225, 255};

// Rounds before clamping, so the speed is a whole number from 1 to 10: 2.5 gives 3, 0.4 gives 1
// and 12 gives 10. NaN would pass through std::clamp unchanged, so non-finite values are replaced
// by 5 first.
double clamp_speed(double v) {
  if (!std::isfinite(v)) return 5;
  return std::clamp(std::round(v), V::kSpeedMin, V::kSpeedMax);
}

// Resets the caller's id as well, so releasing the same variable twice does nothing the second
// time.
void release(App& app, PictureId& id) {
  if (id != kNoPicture) app.draw().release_picture(id);
  id = kNoPicture;
}

void centred(Draw& d, const std::string& s, const Rect& r, float scale) {
  TextStyle ts;
  ts.color = kText;
  ts.scale = scale;
  ts.halign = HAlign::center;
  ts.valign = VAlign::middle;
  d.text(s, static_cast<float>(r.cx()), static_cast<float>(r.cy()), ts);
}
}  // namespace

std::string sheet_storage_path(App& app) {
  const std::string& link = app.linknotat2;
  if (link.empty()) return "";
  std::string root = app.storage().root().string();
  while (!root.empty() && root.back() == '/') root.pop_back();
  // Exactly one slash ends the root, so "/data/app" matches "/data/app/a.png", which becomes
  // "a.png", but does not match "/data/app2/a.png". A link without this prefix goes to resolve as
  // it stands.
  root += "/";
  std::string path = link.rfind(root, 0) == 0 ? link.substr(root.size()) : link;
  return app.storage().resolve(path) ? path : "";
}

// Each row is cut out on a canvas of its own, 793 x 100, which clips the rest
// of the picture: a picture of another size than the sheet's brings no more
// than the row's band into the strip (a wider one leaves nothing past its
// rows, a smaller one leaves the rest of the band clear).
PictureId build_sheet_strip(App& app, PictureId sheet, int first_row) {
  if (sheet == kNoPicture) return kNoPicture;
  Draw& d = app.draw();
  PictureId rows[V::kRowsPerStrip];
  for (int j = 0; j < V::kRowsPerStrip; ++j) {
    d.canvas_begin(static_cast<int>(V::kRowW), static_cast<int>(V::kRowH));
    // Shifts the sheet up until the wanted row's top lies at y 0 of the canvas. For the second
    // strip's first row, first_row is 5 and j is 0, so the sheet is drawn at -(78 + 525) = -603.
    d.picture(sheet, 0, static_cast<float>(-(V::kRowTop + V::kRowStep * (first_row + j))));
    rows[j] = d.canvas_end();
  }
  d.canvas_begin(V::kStripW, V::kStripH);
  for (int j = 0; j < V::kRowsPerStrip; ++j)
    if (rows[j] != kNoPicture) d.picture(rows[j], static_cast<float>(V::kRowW * j), 0);
  const PictureId strip = d.canvas_end();
  // The rows can go only now, after the strip's canvas has taken them in.
  for (PictureId row : rows) release(app, row);
  return strip;
}

void main_draw_notat2::create() {
  stop_key(app);
  played = 0;
  tttt = 0;
  app.spednotat2 = clamp_speed(app.spednotat2);
  background_ = app.draw().sprite("notat2_bg");
  play_ = app.draw().sprite("notat2_play");
  reload_mkam_picture(app);
  // Only a path inside the app's storage is read.
  PictureId sheet = kNoPicture;
  if (const std::string path = sheet_storage_path(app); !path.empty())
    if (auto real = app.storage().resolve(path)) {
      // With an error code, is_regular_file reports a failure as false instead of throwing; the
      // sheet then stays kNoPicture and draw shows the message.
      std::error_code ec;
      if (std::filesystem::is_regular_file(*real, ec))
        sheet = app.draw().load_picture(real->string());
    }
  notatpaper = build_sheet_strip(app, sheet, 0);
  notatpaper1 = build_sheet_strip(app, sheet, V::kRowsPerStrip);
  release(app, sheet);
  app.sound().stop_all();
}

void main_draw_notat2::touch_pressed(int, const TouchPoint& p) {
  if (L::kSpeedUp.contains(p.x, p.y)) {
    app.spednotat2 = clamp_speed(app.spednotat2 + 1);
  } else if (L::kSpeedDown.contains(p.x, p.y)) {
    app.spednotat2 = clamp_speed(app.spednotat2 - 1);
  } else if (L::kPlay.contains(p.x, p.y)) {
    // Play toggles and keeps tttt, so a second press pauses in place; stop also returns to the
    // start.
    played = played == 1 ? 0 : 1;
  } else if (L::kStop.contains(p.x, p.y)) {
    played = 0;
    tttt = 0;
  }
}

void main_draw_notat2::step() {
  if (played != 1) return;
  tttt += clamp_speed(app.spednotat2);
  // At speed 5, tttt reaches 14580 exactly after 2916 frames and is not yet past the end; the next
  // frame makes it 14585, which stops the scroll and sets it back to 14580.
  if (tttt > V::kEnd) {
    played = 0;
    tttt = V::kEnd;
  }
}

void main_draw_notat2::draw() {
  Draw& d = app.draw();
  d.set_background(colors::black, background_);
  draw_key_marks(app);
  centred(d, std::to_string(static_cast<int>(app.spednotat2)), L::kSpeedText, 0.7f);
  centred(d, app.select, L::kTitleText, 0.9f);
  PictureStyle ps;
  ps.state = played == 1 ? 1 : 0;
  d.picture(play_, static_cast<float>(L::kPlay.x), static_cast<float>(L::kPlay.y), ps);
  PictureStyle st;
  st.xscale = st.yscale = static_cast<float>(V::kScale);
  d.picture(notatpaper, static_cast<float>(-tttt), static_cast<float>(V::kStripY), st);
  // Five rows fill 3965 of a strip's 4096 pixels, and the rest is clear. The second strip
  // therefore starts at 3965 * 1.7 = 6740.5, over the first one's clear tail, and the rows join
  // without a gap.
  d.picture(notatpaper1, static_cast<float>(stpaper2 - tttt), static_cast<float>(V::kStripY), st);
  if (notatpaper == kNoPicture)
    draw_state_line(app, "لا توجد نوتة لهذه الأغنية: نزلها في المكتبة بزر النوتة",
                    "No sheet for this song: download it in the library with the sheet button",
                    static_cast<float>(L::kPaper.cx()), static_cast<float>(L::kPaper.cy()), 900,
                    Color{70, 50, 35, 255});
  draw_mkam_picture(app);
  draw_key_labels(app);
}

// The strips were built for this visit and belong to this object, so they are released here; the
// next create builds them again.
void main_draw_notat2::destroy() {
  stop_key(app);
  stop_rhythm_sound(app);
  release(app, notatpaper);
  release(app, notatpaper1);
}

Object170replaynotat::Object170replaynotat(App& app) : Button(app, "btn_play_small", L::kReplay) {
  press_look = true;
}

void Object170replaynotat::pressed_on(int, const TouchPoint&) {
  if (auto* c = app.rt.find<main_draw_notat2>()) c->tttt = 0;
}

void share_sheet(App& app) {
  Share& share = app.pf.share;
  const char* kType = "image/*";
  const bool can = share.can_share(kType);
  // Permission is settled before the answer in can is looked at. A press that has to ask for it
  // ends here, and sharing takes another press.
  if (!share.has_storage_permission()) {
    share.request_storage_permission();
    return;
  }
  if (!can) {
    app.pf.dialogs.message(kShareNotPossible);
    return;
  }
  Storage& st = app.storage();
  const std::string sheet = sheet_storage_path(app);
  if (sheet.empty() || !st.exists(sheet)) {
    app.rt.log("Share Notat: no sheet picture");
    return;
  }
  // The picture goes out under its share name: a copy at linknotat2_.
  std::string path = sheet;
  // Only a successful copy changes path, so if copying fails the picture is still shared under its
  // stored name. For "share/song.png" the folder made first is "share"; a bare file name has no
  // parent folder and skips that step.
  if (!app.linknotat2_.empty()) {
    const std::string folder = std::filesystem::path(app.linknotat2_).parent_path().string();
    if (!folder.empty() && folder != "/") st.make_folder(folder);
    if (st.copy(sheet, app.linknotat2_)) path = app.linknotat2_;
  }
  share.share(path, "Share Notat:", "", kType);
}

Object170sahrebutton::Object170sahrebutton(App& app) : Button(app, "btn_share", L::kShare) {
  press_look = true;
}

ScreenDef sheet_screen(App& app) {
  ScreenDef s{screens::notat2, {}};
  auto add = [&](auto make) { s.objects.push_back(make); };
  add([&app] { return std::make_unique<Keis_Control>(app); });
  add([&app] { return std::make_unique<main_draw_notat2>(app); });
  add([&app] { return std::make_unique<Object170replaynotat>(app); });
  add([&app] { return std::make_unique<Object170sahrebutton>(app); });
  add([&app] { return std::make_unique<back_main_o>(app, L::kBack); });
  return s;
}

}  // namespace mk
