// The library screen's exchanges with the library server and the files they
// fill: the like counts (asked again one frame after each failure), the
// online collection's download and install, a song's notation sheet, and
// the like and unlike of a song. What the user sees of them (the waiting
// overlay, its texts, the list) belongs to the screen's objects in
// library/lab_screen.h; update_o owns one LabTransfers and hands it its
// timers and replies.
#pragma once

#include "library/catalogue.h"

namespace mk {

class update_o;

class LabTransfers {
 public:
  // `screen` keeps the timers and shows the overlay and the grid.
  LabTransfers(App& app, update_o& screen) : app_(app), screen_(screen) {}

  // Sends the like-count request one frame from now.
  void ask_like_counts();
  // The update of the online page: the overlay, the collection's download
  // one frame from now and its install step 50 frames from now.
  void start_update();
  // Fetches a row's notation sheet behind the overlay; the song opens once
  // the sheet is in, unless the overlay was cancelled.
  void start_sheet_download(const LabRow& row);

  // update_o's timer and reply events.
  void timer(int index);
  void async(const AsyncEvent& e);

  // The like-count requests failed often enough in a row to tell the user
  // (the retries go on).
  bool server_unreachable() const;

  // The pending requests: like counts, the collection, a sheet.
  Handle post = kNoHandle, file = kNoHandle, filenotat2 = kNoHandle;

 private:
  void send_like_counts();
  void start_update_download();
  void install_step();
  void like_counts_reply(const AsyncEvent& e);
  void update_progress(const AsyncEvent& e);
  void sheet_progress(const AsyncEvent& e);

  App& app_;
  update_o& screen_;
  bool updating_ = false;     // an update's download or install is pending
  bool downloaded_ = false;   // its file is complete and not yet installed
  LabRow sheet_row_;          // the song whose sheet is being fetched
  int like_failures_ = 0;     // like-count requests failed in a row
  int download_failures_ = 0; // update downloads failed in a row
};

// Likes the row's song, or takes the like back: sends the open page's like
// or unlike request, moves the row's count (not below 0) and writes the
// like-press and like-count files. The list is not re-sorted.
void toggle_like(App& app, LabRow& row);

}  // namespace mk
