/*
 * Shows the saved songs as a grid and handles opening, deleting and paging. app.startlist, the
 * 1-based number of the first entry shown, ties the parts together: the pagers move it, and
 * drawing and touch lookup turn cells into list entries with it. A press selects an entry and
 * starts the hold timer. A release before the timer runs out loads the song under the finger and
 * goes to the main screen; otherwise the timer asks about deleting, and the dialog's answer
 * arrives later as an async event.
 */
#include "storage/music_screen.h"

#include <array>
#include <memory>
#include <string>

#include "core/layout.h"
#include "core/navigation.h"
#include "core/state_line.h"
#include "performance/grid.h"
#include "platform/storage.h"
#include "storage/export_control.h"
#include "storage/playlist.h"
#include "storage/song_file.h"
#include "text/arabic_shaping.h"

namespace mk {

namespace {

constexpr int kRows = 8, kCols = 6;
constexpr int kHoldFrames = 40;
constexpr int kHoldTimer = 0;
constexpr std::array<const char*, 6> kPagerKinds = {"home_o", "U10", "U1", "D1", "D10", "END"};

// 1-based like startlist: with 3 pages the last one starts at 97.
int last_page_start(const App& app) { return app.AllPageNo * 48 - 47; }

}  // namespace

// Zero-based, while startlist counts from 1. With startlist = 49, row 1 and column 2 give 48 + 6 +
// 2 = 56.
int song_cell_index(const App& app, int r, int c) { return app.startlist - 1 + kCols * r + c; }

// `r` and `c` are written only when a cell is found.
bool song_cell_at(float x, float y, int& r, int& c) {
  for (int rr = 0; rr < kRows; ++rr)
    for (int cc = 0; cc < kCols; ++cc) {
      Rect b = layout::song_list::cell(rr, cc);
      if (b.contains_inside(x, y)) {
        r = rr;
        c = cc;
        return true;
      }
    }
  return false;
}

void load_music::create() {
  depth = -100;
  delcheck = multicheck = 0;
  background_ = app.draw().load_picture("localmusic.png");
}

void load_music::destroy() {
  if (background_ != kNoPicture) app.draw().release_picture(background_);
  background_ = kNoPicture;
}

int used_song_entry_at(const App& app, float x, float y) {
  int r = 0, c = 0;
  if (!song_cell_at(x, y, r, c)) return -1;
  int i = song_cell_index(app, r, c);
  // Paging by rows can leave cells past the end of the list, so the index is checked before the
  // entry is read.
  if (i < 0 || i >= static_cast<int>(app.Playlist.size()) || i >= kPlaylistSize) return -1;
  return app.Playlist[static_cast<size_t>(i)].empty() ? -1 : i;
}

void load_music::touch_pressed(int, const TouchPoint& p) {
  // While the delete question is open a new press must not change app.select, because the answer
  // deletes the song named there.
  if (multicheck != 0) return;
  int i = used_song_entry_at(app, p.x, p.y);
  if (i < 0) return;
  app.select = app.Playlist[static_cast<size_t>(i)];
  set_timer(kHoldTimer, kHoldFrames);
}

void load_music::touch_released(int, const TouchPoint& p) {
  // Set once the hold has run out, so lifting the finger after a long hold does not also open the
  // song.
  if (delcheck != 0) return;
  // A finger lifted before the hold ran out is a short touch, wherever it
  // was lifted: no delete question follows it.
  set_timer(kHoldTimer, 0);
  int i = used_song_entry_at(app, p.x, p.y);
  if (i < 0) return;
  Reset_music(app);
  // The entry under the lifted finger counts, which may not be the one first pressed.
  app.select = app.Playlist[static_cast<size_t>(i)];
  load(app);
  app.goto_screen(screens::main);
}

void load_music::timer(int index) {
  if (index != kHoldTimer) return;
  // Both flags go up before the question is asked, blocking presses and releases on the grid while
  // it waits.
  delcheck = multicheck = 1;
  msg = app.pf.dialogs.question("Are you sure DELETE " + adjust_arabic_text(std::string_view(app.select)));
}

void load_music::step() { app.s = app.startlist - 1; }

void load_music::async(const AsyncEvent& e) {
  // Answers to other dialogs are ignored. Clearing the handle afterwards means one question is
  // answered once.
  if (e.kind != AsyncKind::dialog || msg == kNoHandle || e.handle != msg) return;
  msg = kNoHandle;
  if (e.answer == DialogAnswer::yes) {
    std::string name = app.select;
    // The list entry goes first and the file only after that succeeded, so a failed list write
    // does not cost the song.
    if (!remove_from_playlist(app, name)) {
      // The song stays whole while the list still names it.
      app.pf.dialogs.message(playlist_write_failed_text(app));
      return;
    }
    // The entry's song file goes wherever it lies inside the storage folder
    // (the storage refuses a path that leaves it), whatever the name: an
    // entry ".." names "...ini". The app's own files are never a song's.
    if (!is_app_file_name(name)) app.storage().remove(name + ".ini");
    LocalMusicCheck(app);
  }
  delcheck = multicheck = 0;
}

void load_music::draw() {
  app.draw().set_background(colors::black, background_);
  draw_song_grid(app);
}

void draw_song_grid(App& app) {
  Draw& d = app.draw();
  if (app.listnumber <= 0) {
    const Rect first = layout::song_list::cell(0, 0), last = layout::song_list::cell(kRows - 1, kCols - 1);
    draw_state_line(app, "لا توجد أغاني محفوظة بعد: سجل على لوحة المفاتيح ثم احفظ",
                    "No saved songs yet: record on the keyboard, then save",
                    static_cast<float>((first.x + last.right()) / 2),
                    static_cast<float>((first.y + last.bottom()) / 2));
  }
  // Light on the cells' dark wood: the position in the cell's corner tab,
  // the name in the middle.
  TextStyle number;
  number.scale = 0.6f;
  number.color = Color{214, 178, 96, 255};
  number.halign = HAlign::center;
  number.valign = VAlign::middle;
  TextStyle name;
  name.scale = 0.8f;
  name.color = Color{245, 230, 200, 255};
  name.halign = HAlign::center;
  name.valign = VAlign::middle;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      int i = song_cell_index(app, r, c);
      if (i < 0 || i >= kPlaylistSize) continue;
      Rect b = layout::song_list::cell(r, c);
      // Positions are drawn for the first listnumber entries only; later cells stay without a
      // number.
      if (i < app.listnumber)
        d.text(std::to_string(i + 1), static_cast<float>(b.x + 23), static_cast<float>(b.y + 15), number);
      const std::string& entry = i < static_cast<int>(app.Playlist.size()) ? app.Playlist[static_cast<size_t>(i)] : "";
      if (entry.empty()) continue;
      name.wrap_width = static_cast<float>(b.w - 12);
      d.text(entry, static_cast<float>(b.cx()), static_cast<float>(b.cy() + 6), name);
    }

  // The page number changes only when the view starts on a page boundary. startlist = 49 gives
  // page 2, and moving on a row to 55 keeps showing 2.
  if ((app.startlist - 1) % 48 == 0) app.RecentPageNo = (app.startlist - 1) / 48 + 1;
  TextStyle page;
  page.scale = 1;
  page.color = colors::white;
  page.halign = HAlign::center;
  page.valign = VAlign::middle;
  const Rect& now = layout::song_list::kPageNow;
  const Rect& all = layout::song_list::kPageAll;
  d.text(std::to_string(app.RecentPageNo), static_cast<float>(now.cx()), static_cast<float>(now.cy()), page);
  d.text(std::to_string(app.AllPageNo), static_cast<float>(all.cx()), static_cast<float>(all.cy()), page);
}

song_pager::song_pager(App& app, int which)
    : Button(app, layout::song_list::kPagers[static_cast<size_t>(which)].sprite,
             layout::song_list::kPagers[static_cast<size_t>(which)].r),
      which_(which) {}

const char* song_pager::kind() const { return kPagerKinds[static_cast<size_t>(which_)]; }

// Tells whether a move is possible. Paging back by 48 needs startlist of at least 49, so it cannot
// go below 1. Paging on by 48 needs songs beyond the 48 shown and a next page that ends below
// MaxPlaylist.
int song_pager::enabled() const {
  switch (which_) {
    case 0: return app.startlist != 1;
    case 1: return app.startlist - 48 > 0;
    case 2: return app.startlist > 1;
    case 3: return app.startlist < last_page_start(app);
    case 4: return app.startlist + 47 + 48 < app.MaxPlaylist && app.startlist + 47 < app.listnumber;
    default: return app.startlist != last_page_start(app);
  }
}

void song_pager::step() {
  state = enabled();
  // The order must match kPagerKinds and the cases of enabled(), since `which_` indexes them all.
  std::array<int*, 6> flags = {&app.homelist, &app.up10list, &app.up1list,
                               &app.dn1list,  &app.dn10list, &app.endlist};
  *flags[static_cast<size_t>(which_)] = state;
}

void song_pager::released_on(int, const TouchPoint&) {
  if (!visible) return;  // hidden under the upload screen's country chooser
  // Worked out afresh here, as startlist may have moved since the last step. The first and last
  // controls jump to fixed places and need no such test.
  bool on = enabled() != 0;
  switch (which_) {
    case 0: app.startlist = 1; break;
    case 1: if (on) app.startlist -= 48; break;
    case 2: if (on) app.startlist -= 6; break;
    case 3: if (on) app.startlist += 6; break;
    case 4: if (on) app.startlist += 48; break;
    default: app.startlist = last_page_start(app); break;
  }
}

ScreenDef music_screen(App& app) {
  ScreenDef s{screens::music, {}};
  s.objects.push_back([&app] { return std::make_unique<load_music>(app); });
  // `i` is captured by value because the factory runs after the loop has ended; `app` is held by
  // reference and must outlive the definition.
  for (int i = 0; i < 6; ++i) s.objects.push_back([&app, i] { return std::make_unique<song_pager>(app, i); });
  s.objects.push_back([&app] { return std::make_unique<back_main_o>(app, layout::song_list::kBack); });
  s.objects.push_back([&app] { return std::make_unique<export_o>(app); });
  return s;
}

}  // namespace mk
