/*
 * Runs the song library screen: a scrolling list of songs with class filters, two sort orders,
 * search, likes, sheets, update and upload. update_o owns the rows, the transfers and the waiting
 * overlay; load_lab_music scrolls and draws those rows and turns taps into likes, sheet downloads
 * or an opened song. The objects find each other through the runtime and test for null. They share
 * update_o's pausescreen: while it is not 0, list presses, updates and uploads are ignored.
 * Filter, sort and scroll position live in the app state, partly per page, so they outlast the
 * screen.
 */
#include "library/lab_screen.h"

#include <algorithm>
#include <cmath>

#include "core/layout.h"
#include "core/navigation.h"
#include "core/state_line.h"
#include "performance/grid.h"
#include "storage/song_file.h"
#include "text/arabic_shaping.h"
#include "tuning/tuning.h"

namespace mk {

namespace lay = layout::library;

// ---- update_o -------------------------------------------------------------

update_o::update_o(App& app) : Button(app, lay::kBottom[2].sprite, lay::kBottom[2].r) {
  press_look = true;
  // Between the list at 0 and Cancel at 20: this object draws the waiting overlay, which has to
  // cover the rows and leave Cancel showing.
  depth = 10;
}

Cancel* update_o::cancel() { return runtime().find<Cancel>(); }

// Run on opening and again after each mode switch, so the picture of the previous mode is given
// back before one of the four for mode and language is loaded.
void update_o::set_mode_background() {
  if (spback__ != kNoPicture) app.draw().release_picture(spback__);
  const char* name = app.TasCountry == 1 ? (app.lang == 1 ? "Labaeng.png" : "Laba.png")
                                         : (app.lang == 1 ? "Labbeng.png" : "Labb.png");
  spback__ = app.draw().load_picture(name);
  app.draw().set_background(colors::black, spback__);
}

void update_o::create() {
  Button::create();
  badge_ = app.draw().sprite("badge");
  set_mode_background();
  stst = 0;
  aa = "";
  sts = "";
  pausescreen = 0;
  // The list is filled from the local files first, so it shows without waiting for the like counts
  // requested next.
  rebuild("");
  transfers.ask_like_counts();
}

void update_o::destroy() {
  gridd.clear();
  // Taken off before its picture is released, so the background is not left referring to a
  // released picture.
  app.draw().set_background(colors::black, kNoPicture);
  if (spback__ != kNoPicture) app.draw().release_picture(spback__);
  spback__ = kNoPicture;
}

void update_o::rebuild(std::string_view search) {
  gridd = refreshgrid(app, search);
  // What an empty list says: the online page before its first update, an
  // online collection that has no songs, or a filter that lists none.
  const int page = open_page(app);
  // The missing file is tested before the count, so that a page not yet installed is not reported
  // as an online collection without songs.
  empty_says_ = page == 1 && !app.storage().exists(list_file(1)) ? EmptyList::not_installed
                : list_count(app, page) == 0                      ? EmptyList::no_songs
                                                                  : EmptyList::none_listed;
}

// draw() covers the screen for modes 1 and 3; any value other than 0 blocks the controls beneath.
void update_o::open_overlay(int mode) {
  pausescreen = mode;
  if (auto* c = cancel()) c->visible = true;
}

void update_o::close_overlay() {
  pausescreen = 0;
  // Cleared so that the next overlay does not open with the second text line of this one.
  sts = "";
  if (auto* c = cancel()) c->visible = false;
}

void update_o::released_on(int, const TouchPoint&) {
  if (pausescreen != 0) return;  // the overlay covers the button
  if (!app.pf.net.connected()) {
    app.pf.dialogs.message("please check your connection with internet");
    return;
  }
  // Page 0 is built in and has no collection to download, so the button refreshes its like counts
  // instead.
  if (open_page(app) == 0) {
    transfers.ask_like_counts();
    return;
  }
  transfers.start_update();
}

// The overlay comes last because it has to cover everything drawn before it in this method.
void update_o::draw() {
  Draw& d = app.draw();
  // Sort tabs and the current class's highlight.
  PictureStyle on;
  on.state = 1;
  d.picture(d.sprite("lab_tab_likes"), lay::kTabLikes.x, lay::kTabLikes.y, app.labsel == 1 ? on : PictureStyle{});
  d.picture(d.sprite("lab_tab_number"), lay::kTabNumber.x, lay::kTabNumber.y,
            app.labsel == 0 ? on : PictureStyle{});
  int cls = open_page(app) == 0 ? app.tas0 : app.tas1;
  if (app.TasCountry == 1) {
    // A class outside the mode's range, 0 to 9 here and 0 to 8 for maqams, gets no highlight.
    if (cls >= 0 && cls <= 9) {
      Rect r = lay::country_class(cls);
      d.picture(d.sprite("lab_class_hi"), r.x, r.y);
    }
  } else if (cls >= 0 && cls <= 8) {
    Rect r = lay::maqam_class(cls);
    d.picture(d.sprite(cls == 8 ? "lab_class_hi_9" : "lab_class_hi_m"), r.x, r.y);
  }
  // Bottom buttons: search and mode (update is this object, upload PickIcon).
  d.picture(d.sprite(lay::kBottom[0].sprite), lay::kBottom[0].r.x, lay::kBottom[0].r.y);
  PictureStyle mode;
  mode.state = app.TasCountry == 1 ? 0 : 1;
  d.picture(d.sprite(lay::kBottom[1].sprite), lay::kBottom[1].r.x, lay::kBottom[1].r.y, mode);
  Button::draw();
  // lastmm is 1 when the server's stamp differed from the stored one, so the badge announces a
  // newer online collection.
  if (open_page(app) == 1 && app.lastmm == 1) d.picture(badge_, area.right() - 26, area.y);

  // The list area says why it is empty or not up to date.
  const float lx = static_cast<float>(lay::kList.cx()), ly = static_cast<float>(lay::kList.cy());
  // Comes before the reasons for an empty list. When rows are showing, the message moves to the
  // foot of the list instead of its middle.
  if (transfers.server_unreachable()) {
    draw_state_line(app, "تعذر الوصول إلى خادم المكتبة، نعيد المحاولة",
                    "The library server cannot be reached; trying again",
                    lx, gridd.empty() ? ly : static_cast<float>(lay::kList.bottom()) - 14);
  } else if (gridd.empty()) {
    if (empty_says_ == EmptyList::not_installed)
      draw_state_line(app, "لا توجد أغاني بعد: زر التحديث ينزل مجموعة المكتبة",
                      "No songs yet: the update button downloads the library's collection", lx, ly);
    else if (empty_says_ == EmptyList::no_songs && open_page(app) == 1)
      draw_state_line(app, "لا توجد أغاني في مكتبة الإنترنت بعد", "The online library has no songs yet", lx, ly);
    else
      draw_state_line(app, "لا توجد أغنية في هذه القائمة", "No song in this list", lx, ly);
  }

  // The waiting overlay.
  if (pausescreen == 1 || pausescreen == 3) {
    d.fill_rect({0, 0, 1280, 720}, Color{0, 0, 0, 230});
    TextStyle ts;
    ts.color = colors::white;
    ts.halign = HAlign::center;
    ts.valign = VAlign::middle;
    d.text(sts.empty() ? aa : aa + "\n" + sts, 640, 360, ts);
  }
}

// ---- load_lab_music -------------------------------------------------------

update_o* load_lab_music::owner() { return runtime().find<update_o>(); }

int load_lab_music::mmaxx() const {
  auto* u = runtime().find<update_o>();
  return u ? static_cast<int>(u->gridd.size()) : 0;
}

// The scroll offset at which the last row ends at 201 + 344 = 545. It is positive for a list
// shorter than 344, a case bound() has to handle.
double load_lab_music::lowest() const { return 344 - lay::kRowH * mmaxx(); }

// Keeps yy between lowest() and 0. With lowest() at -500, 20 becomes 0 and -600 becomes -500; with
// lowest() at 144 the one position left is 0.
void load_lab_music::bound() {
  // A list shorter than the area sits at its top.
  yy = std::max(yy, std::min(lowest(), 0.0));
  yy = std::min(yy, 0.0);
}

int load_lab_music::row_at(float x, float y) const {
  if (!lay::kList.contains(x, y)) return -1;
  // Inverts the row position used in draw(). The floor matters above the first row: -0.5 becomes
  // -1 and is rejected, where a plain cast would give row 0.
  double i = std::floor((y - 201 - yy) / lay::kRowH);
  if (i < 0 || i >= mmaxx()) return -1;
  return static_cast<int>(i);
}

void load_lab_music::create() {
  depth = 0;
  yy = open_page(app) == 0 ? app.labyy : app.labyy1;
  // bound() cannot repair a NaN, since comparisons with it are false and it would pass through
  // both limits.
  if (!std::isfinite(yy)) yy = 0;
  row_sp_ = app.draw().sprite("lab_row");
  like_sp_ = app.draw().sprite("lab_like");
  notat_sp_ = app.draw().sprite("lab_notat");
  for (size_t i = 0; i < 4; ++i) scroll_sp_[i] = app.draw().sprite(lay::kScroll[i].sprite);
}

// Each page keeps its own offset, and create() reads it back when the screen opens again.
void load_lab_music::destroy() { (open_page(app) == 0 ? app.labyy : app.labyy1) = yy; }

void load_lab_music::touch_pressed(int touch, const TouchPoint& p) {
  update_o* u = owner();
  if (!u || u->pausescreen != 0) return;
  const float x = p.x, y = p.y;
  // A tab responds when the other order is active. The existing rows are sorted in place, so a
  // search result stays, while the list returns to its top.
  if (lay::kTabLikes.contains(x, y) && app.labsel == 0) {
    yy = 0;
    app.labsel = 1;
    sort_grid(u->gridd, 1);
    return;
  }
  if (lay::kTabNumber.contains(x, y) && app.labsel == 1) {
    yy = 0;
    app.labsel = 0;
    sort_grid(u->gridd, 0);
    return;
  }
  if (lay::kBottom[0].r.contains(x, y)) {
    // The answer arrives later in async(), which recognises it by this handle.
    msg = app.pf.dialogs.text_input("أدخل كلمة البحث", "");
    return;
  }
  if (lay::kScroll[0].r.contains(x, y)) {
    yy = 0;
    return;
  }
  if (lay::kScroll[3].r.contains(x, y)) {
    yy = lowest();
    // For a short list lowest() is positive and would push the rows down from the top.
    bound();
    return;
  }
  const int classes = app.TasCountry == 1 ? 10 : 9;
  for (int c = 0; c < classes; ++c) {
    Rect r = app.TasCountry == 1 ? lay::country_class(c) : lay::maqam_class(c);
    if (!r.contains(x, y)) continue;
    // A reference, so that the choice is written to the class of the open page. Pressing the
    // current class changes nothing and keeps a search result; another class drops the search.
    int& cls = open_page(app) == 0 ? app.tas0 : app.tas1;
    if (c != cls) {
      yy = 0;
      cls = c;
      u->rebuild("");
    }
    return;
  }
  if (lay::kList.contains(x, y)) {
    pp = 1;
    press_touch_ = touch;
    px = x;
    py = held_y_ = y;
    last_dy_ = 0;
    pt = app.now();
    // The row is fixed at the press, because the list may still move before the finger lifts.
    sel = sel0 = row_at(x, y);
  }
  if (lay::kBottom[1].r.contains(x, y)) {
    yy = 0;
    // The two modes number their classes differently, 10 against 9, so an index from one would
    // mean something else in the other.
    app.tas0 = app.tas1 = 0;
    app.TasCountry = app.TasCountry == 1 ? 0 : 1;
    u->rebuild("");
    u->set_mode_background();
  }
}

void load_lab_music::touch_held(int touch, const TouchPoint& p) {
  // Records the position and leaves the scrolling to step(), which moves the list once a frame.
  // Other fingers do not disturb the drag.
  if (pp == 1 && touch == press_touch_) held_y_ = p.y;
}

void load_lab_music::step() {
  if (pp == 1) {
    last_dy_ = held_y_ - py;
    pyd += last_dy_;
    py = held_y_;
  }
  // Friction, which also gives the glide after a lift. A single move of 10 adds 7.35, 5.41, 3.97
  // and so on to yy, about 27.8 in total, so the list travels further than the finger.
  pyd /= 1.36;
  yy += pyd;
  bound();
  update_o* u = owner();
  if (u && u->pausescreen == 0) {
    for (const auto& t : runtime().touches()) {
      if (!t.held) continue;
      // Raising yy moves towards the top of the list, lowering it towards the end, by 60 a frame
      // for as long as the touch is held.
      if (lay::kScroll[1].r.contains(t.x, t.y)) yy += 60;
      if (lay::kScroll[2].r.contains(t.x, t.y)) yy -= 60;
    }
    bound();
  }
}

void load_lab_music::touch_released(int touch, const TouchPoint& p) {
  if (pp != 1 || touch != press_touch_) return;
  pp = 0;
  press_touch_ = -1;
  // A tap moves less than 8 each way, lasts under 300 on the app's clock and ends with the list
  // nearly still. The speed test keeps a touch that catches a fast glide from opening a song.
  const bool is_tap = std::fabs(p.x - px) < 8 && std::fabs(p.y - py) < 8 && app.now() - pt < 300 && pyd > -1 &&
                      pyd < 1;
  if (is_tap) tap(p.x);
}

// The x position picks the action: from 89 to just below 168 likes the song, 294 to 374 is the
// sheet, and any other place on the row opens the song.
void load_lab_music::tap(float x) {
  update_o* u = owner();
  if (!u) return;
  auto& grid = u->gridd;
  if (x < 168 && sel0 != -1 && x >= 89 && x <= 169) {
    if (!app.pf.net.connected()) {
      app.pf.dialogs.message("Check your connection internet");
      return;
    }
    // Checked again because the grid may have been rebuilt with fewer rows since the press.
    if (sel0 < static_cast<int>(grid.size())) toggle_like(app, grid[static_cast<size_t>(sel0)]);
    sel0 = -1;
    return;
  }
  if (sel == -1 || sel >= static_cast<int>(grid.size())) return;
  // A copy, so that opening the song does not depend on the grid staying as it is.
  const LabRow row = grid[static_cast<size_t>(sel)];
  if (x >= 294 && x <= 374) {
    if (row.notat == 2) {
      // Makes open_song go to the sheet screen. A sheet still on the server is downloaded first; a
      // song without one ignores the tap.
      notat2 = 1;
      open_song(row);
    } else if (row.notat == 1) {
      notat2 = 1;
      u->transfers.start_sheet_download(row);
    }
    return;
  }
  open_song(row);
}

// Stops what is playing, puts the song's number and title into the app state, loads it and changes
// screen. loadARB is given nothing but the app, so num0 and Name have to be set before it.
void load_lab_music::open_song(const LabRow& row) {
  Reset_music(app);
  Mset_off(app);
  const int s = row.number;
  const int page = open_page(app);
  app.num0 = s;
  app.select = row.title;
  app.Name = std::to_string(s);
  loadARB(app);
  // Set after loading, so these values replace whatever the load left there.
  app.mkamSelect = "Ajam";
  app.mkamTone = "";
  app.OLDlabmusicpage = app.labmusicpage;
  (page == 0 ? app.selsel : app.selsel1) = s - 1;
  app.ChkRecord = 0;
  app.spedmusic = 100;
  if (notat2 == 1) {
    auto full = app.storage().resolve(notat_file(page, s));
    app.linknotat2 = full ? full->string() : "";
    // Page and number form the name: song 3 of page 1 gives "/Notat/1_3.jpg".
    app.linknotat2_ = "/Notat/" + std::to_string(page) + "_" + std::to_string(s) + ".jpg";
    app.goto_screen(screens::notat2);
    return;
  }
  const std::string& to = app.roomcomefrom;
  // Returns to the screen the user came from, or to the main screen when none is recorded or its
  // name is not registered.
  app.goto_screen(to.empty() || !app.rt.has_screen(to) ? std::string(screens::main) : to);
}

void load_lab_music::async(const AsyncEvent& e) {
  // PickIcon waits for dialog answers too, so the handle decides whose answer this is.
  if (e.kind != AsyncKind::dialog || e.handle == kNoHandle || e.handle != msg) return;
  msg = kNoHandle;
  if (e.answer != DialogAnswer::ok || e.text.empty()) return;
  size_t start = e.text.find_first_not_of(' ');
  // An answer of nothing but spaces leaves the list as it was; otherwise leading spaces are
  // dropped.
  if (start == std::string::npos) return;
  app.search = e.text.substr(start);
  // The rows hold display text, so the search words are put into the same form before they are
  // compared.
  if (update_o* u = owner()) u->rebuild(adjust_arabic_text(std::string_view(app.search)));
}

void load_lab_music::draw() {
  Draw& d = app.draw();
  update_o* u = owner();
  if (!u) return;
  const int last = open_page(app) == 0 ? app.selsel : app.selsel1;
  TextStyle ts;
  ts.color = colors::white;
  ts.valign = VAlign::middle;
  ts.scale = 0.8f;
  for (size_t i = 0; i < u->gridd.size(); ++i) {
    const LabRow& r = u->gridd[i];
    const double top = 201 + lay::kRowH * static_cast<double>(i) + yy;
    // Skips rows wholly outside the list area; one that is partly inside is still drawn.
    if (top + lay::kRowH <= lay::kList.y || top >= lay::kList.bottom()) continue;
    PictureStyle row;
    // selsel and selsel1 hold the song number less one, so song 3 is kept as 2. Comparing numbers,
    // not places, keeps the highlight on the song after sorting.
    row.state = r.number - 1 == last ? 1 : 0;
    d.picture(row_sp_, lay::kList.x, static_cast<float>(top), row);
    const float cy = static_cast<float>(top + lay::kRowH / 2);
    ts.halign = HAlign::center;
    // The place in the list as shown, not the song number.
    d.text(std::to_string(i + 1), 1158, cy, ts);
    d.text(std::to_string(r.likes), 231, cy, ts);
    ts.halign = HAlign::right;
    d.text(r.title, 1110, cy, ts);
    d.text(r.performer, 728, cy, ts);
    PictureStyle liked;
    liked.state = r.liked == 1 ? 1 : 0;
    d.picture(like_sp_, static_cast<float>(lay::kList.x + lay::kRowLike.x), static_cast<float>(top + lay::kRowLike.y),
              liked);
    PictureStyle sheet;
    sheet.state = std::clamp(r.notat, 0, 2);
    d.picture(notat_sp_, static_cast<float>(lay::kList.x + lay::kRowNotat.x),
              static_cast<float>(top + lay::kRowNotat.y), sheet);
  }
  // Limited to 0 as in bound(), so that the end button does not light up for a list that fits.
  const double low = std::min(lowest(), 0.0);
  bool held[4] = {false, false, false, false};
  for (const auto& t : runtime().touches())
    for (size_t b = 1; b <= 2; ++b)
      if (t.held && lay::kScroll[b].r.contains(t.x, t.y)) held[b] = true;
  const int state[4] = {yy < 0 ? 1 : 0, held[1] ? 1 : 0, held[2] ? 1 : 0, yy > low ? 1 : 0};
  for (size_t b = 0; b < 4; ++b) {
    PictureStyle st;
    st.state = state[b];
    d.picture(scroll_sp_[b], static_cast<float>(lay::kScroll[b].r.x), static_cast<float>(lay::kScroll[b].r.y), st);
  }
}

// ---- Cancel ---------------------------------------------------------------

Cancel::Cancel(App& app) : Button(app, "btn_cancel", lay::kCancel) {
  depth = 20;
  press_look = true;
}

void Cancel::create() {
  Button::create();
  visible = false;
}

void Cancel::released_on(int, const TouchPoint&) {
  // A release may still reach the button while it is hidden, and must not change anything then.
  if (!visible) return;
  visible = false;
  if (auto* u = runtime().find<update_o>()) u->pausescreen = 0;
  // A sheet download sets this flag; left at 1, it would make the next song opened go to the sheet
  // screen.
  if (auto* l = runtime().find<load_lab_music>()) l->notat2 = 0;
}

// ---- PickIcon -------------------------------------------------------------

PickIcon::PickIcon(App& app) : Button(app, lay::kBottom[3].sprite, lay::kBottom[3].r) { press_look = true; }

void PickIcon::pressed_on(int, const TouchPoint&) {
  if (auto* u = runtime().find<update_o>(); u && u->pausescreen != 0) return;
  question_ = app.pf.dialogs.question(
      app.lang == 2
          ? "هل انت حقا راغب برفع معزوفة ونشرها للناس؟ اذن اعزف معزوفة غير مكررة بسرعه مناسبة مع تلافي الاخطاء "
            "وضع اسم واضح للمعزوفه واسمك وارسلها لنا سيتم مراجعتها ونشرها بخلال اسبوع واحد"
          : "Are you really willing to upload a song and publish it to people? So play a suit at an appropriate "
            "speed and avoid mistakes. Put a clear name for the song and your name and send it to us. It will be "
            "reviewed and published within one week.");
}

void PickIcon::async(const AsyncEvent& e) {
  if (e.kind != AsyncKind::dialog || e.handle == kNoHandle || e.handle != question_) return;
  question_ = kNoHandle;
  // Yes moves on through the timer; any other answer restarts the library screen.
  if (e.answer == DialogAnswer::yes)
    set_timer(0, 1);
  else
    runtime().restart_screen();
}

void PickIcon::timer(int) {
  // Tested again because the overlay may have opened after the question was asked.
  if (auto* u = runtime().find<update_o>(); u && u->pausescreen != 0) return;
  if (!app.pf.net.connected()) {
    // An upload needs a connection and at least one stored song; the first entry of Playlist
    // stands for the latter.
    app.pf.dialogs.message(app.lang == 2 ? "رجاء قم بفحص اشارة الاتصال بالانترنت" : "Please check your internet connection");
  } else if (app.Playlist.empty() || app.Playlist[0].empty()) {
    app.pf.dialogs.message(app.lang == 2 ? "لا توجد معزوفه في غرفة العزف , رجاء قم بخزن معزوفه اولا ثم ارفعها للسيرفر من هنا"
                                         : "No music in song room, Please record and store music and try to upload later");
  } else {
    app.goto_screen(screens::pickshare);
  }
}

// ---- the screen -----------------------------------------------------------

ScreenDef lab_screen(App& app) {
  // The factories capture app by reference, so app has to outlive the returned definition.
  ScreenDef s{screens::lab, {}};
  s.objects.push_back([&app] { return std::make_unique<update_o>(app); });
  s.objects.push_back([&app] { return std::make_unique<load_lab_music>(app); });
  s.objects.push_back([&app] { return std::make_unique<Cancel>(app); });
  s.objects.push_back([&app] { return std::make_unique<PickIcon>(app); });
  s.objects.push_back([&app] { return std::make_unique<back>(app, lay::kBack); });
  return s;
}

}  // namespace mk
