/*
 * Runs the Lab screen's requests as a chain of timers and replies. start_update arms the download
 * and the install step; update_progress marks the file complete, install_step unpacks it, and the
 * like-count reply that follows closes the overlay and rebuilds the list. A sheet takes a shorter
 * path, from start_sheet_download through sheet_progress to the timer that opens the song. timer
 * picks the step by index and async by request handle, so the handles and the updating_ and
 * downloaded_ flags carry the state between frames.
 */
#include "library/lab_transfers.h"

#include <algorithm>
#include <cmath>

#include "core/state_line.h"
#include "library/collection_install.h"
#include "library/lab_screen.h"
#include "platform/ini.h"

namespace mk {

namespace {

// update_o's timers.
constexpr int kLikeTimer = 0, kDownloadTimer = 1, kInstallTimer = 2, kSheetOpenTimer = 3, kSheetCloseTimer = 4;
// While the download runs, the install step looks after 50 frames and then every 20, so at 50, 70,
// 90 and so on.
constexpr int kInstallFirstFrames = 50, kInstallRetryFrames = 20;
constexpr int kSheetOpenFrames = 11, kSheetCloseFrames = 55;
// Failures in a row after which the screen says that the server cannot be
// reached or the download keeps failing (the retries go on): a few, so that
// one lost reply says nothing, and well under a second of retries.
constexpr int kFailuresShown = 3;
// Where a downloaded online collection is unpacked before its song files
// go into the page's folder.
constexpr const char* kStaging = "update102_unpack";
constexpr const char* kOnlineZip = "update102.zip";

// Whole percent, rounded to the nearest: 1 of 3 bytes gives 33%, 2 of 3 gives 67%. A total of 0 or
// less gives 0% instead of a division by zero, and the clamp holds counts beyond the total at
// 100%.
std::string percent(long long bytes, long long total) {
  if (total <= 0) return "0%";
  double share = std::clamp(static_cast<double>(bytes) / static_cast<double>(total), 0.0, 1.0);
  return std::to_string(static_cast<int>(std::lround(share * 100))) + "%";
}

}  // namespace

bool LabTransfers::server_unreachable() const { return like_failures_ >= kFailuresShown; }

void LabTransfers::ask_like_counts() { screen_.set_timer(kLikeTimer, 1); }

void LabTransfers::send_like_counts() {
  post = app_.pf.net.http_post("/quvinet/db/displayquviN.php", like_count_form(app_), kMaxLikeCountReplyBytes);
}

void LabTransfers::start_update() {
  screen_.open_overlay(1);
  // install_step tests for this file, so one left by an earlier update goes before the new
  // download starts.
  if (app_.storage().exists(kOnlineZip)) app_.storage().remove(kOnlineZip);
  screen_.aa = "please wait. Check for update";
  download_failures_ = 0;
  updating_ = true;
  downloaded_ = false;
  screen_.set_timer(kDownloadTimer, 1);
  screen_.set_timer(kInstallTimer, kInstallFirstFrames);
}

void LabTransfers::start_update_download() {
  file = app_.pf.net.download("//quvinet//update102.zip", kOnlineZip, kMaxCollectionBytes);
}

void LabTransfers::start_sheet_download(const LabRow& row) {
  const int page = open_page(app_);
  // A copy, because the song opens some frames later from a timer, when the grid may have been
  // rebuilt.
  sheet_row_ = row;
  screen_.open_overlay(3);
  screen_.sts = "";
  app_.storage().make_folder(page == 0 ? "notat0" : "notat1");
  filenotat2 = app_.pf.net.download("/quvinet/" + std::string(page == 0 ? "notatfixed" : "notatserver") + "/" +
                                        std::to_string(row.number) + ".jpg",
                                    notat_file(page, row.number), kMaxSheetBytes);
}

void LabTransfers::install_step() {
  // The file's presence alone does not start an install: downloaded_, set by update_progress on
  // completion, must be up too.
  if (!downloaded_ || !app_.storage().exists(kOnlineZip)) {
    if (updating_) screen_.set_timer(kInstallTimer, kInstallRetryFrames);
    return;
  }
  downloaded_ = false;  // one install per download
  // Cleared before unpacking, so a failed install is not tried again by this timer.
  updating_ = false;
  std::string why;
  if (!install_collection(app_.storage(), kOnlineZip, kStaging, "shareFile1", &why)) {
    screen_.runtime().log("Extraction Failed!");
    if (!why.empty()) screen_.runtime().log(why);
    return;
  }
  LoadPlaylistShare(app_, 1);
  // Has to come before lastmm becomes 2 below, since lastmm1 is stored only if lastmm was 1. A
  // failed write is logged and the update goes on.
  if (app_.lastmm == 1) {
    IniFile f(app_.storage(), "lastmm.ini");
    f.write_string("lastmm", "lastmm", app_.lastmm1);
    if (!f.close()) screen_.runtime().log("lastmm.ini not written: " + app_.storage().last_error());
  }
  app_.lastmm = 2;
  // Makes the like-count reply rebuild the whole grid instead of only refreshing the counts of the
  // rows already there.
  screen_.stst = 1;
  ask_like_counts();
}

void LabTransfers::timer(int index) {
  switch (index) {
    case kLikeTimer: send_like_counts(); break;
    case kDownloadTimer: start_update_download(); break;
    case kInstallTimer: install_step(); break;
    case kSheetOpenTimer:
      if (auto* l = screen_.runtime().find<load_lab_music>(); l && l->notat2 == 1) l->open_song(sheet_row_);
      break;
    // The overlay may be gone or serve an update by now, so only a sheet's overlay is closed.
    case kSheetCloseTimer:
      if (screen_.pausescreen == 3) screen_.close_overlay();
      break;
    default: break;
  }
}

void LabTransfers::async(const AsyncEvent& e) {
  // The three request handles start as kNoHandle, so an event without a handle would otherwise
  // match an idle one.
  if (e.handle == kNoHandle) return;
  if (e.kind == AsyncKind::http && e.handle == post) {
    like_counts_reply(e);
    return;
  }
  if (e.kind != AsyncKind::download) return;
  if (e.handle == file)
    update_progress(e);
  else if (e.handle == filenotat2)
    sheet_progress(e);
}

void LabTransfers::like_counts_reply(const AsyncEvent& e) {
  LikeCounts likes;
  if (!e.completed || e.status != 200 || !store_like_counts(app_, e.body, &likes)) {
    ++like_failures_;
    ask_like_counts();
    return;
  }
  like_failures_ = 0;
  // The reply closes the overlay of the update it follows; it leaves an
  // update still downloading and a sheet download alone.
  if (screen_.pausescreen == 1 && !updating_) screen_.close_overlay();
  if (screen_.stst == 1)
    screen_.rebuild("");
  else
    update_grid_counts(likes, screen_.gridd);
}

void LabTransfers::update_progress(const AsyncEvent& e) {
  if (!e.finished) {
    // Arriving bytes end a run of failures: a download that breaks off halfway every time keeps
    // the count at 1 and does not bring up the failure text.
    if (e.bytes > 0) download_failures_ = 0;
    screen_.sts = percent(e.bytes, e.total);
  } else if (e.completed) {
    download_failures_ = 0;
    screen_.sts = "100%";
    downloaded_ = true;
    screen_.set_timer(kInstallTimer, 1);
  } else {
    if (++download_failures_ >= kFailuresShown)
      screen_.sts = in_app_language(app_, "التنزيل يفشل، نعيد المحاولة (إلغاء للتوقف)",
                                    "The download keeps failing; trying again (Cancel stops)");
    // Only the download is armed again; install_step keeps itself going while updating_ is set.
    screen_.set_timer(kDownloadTimer, 1);
  }
}

void LabTransfers::sheet_progress(const AsyncEvent& e) {
  const int page = open_page(app_);
  // Done before the overlay test below, so a download that fails after the overlay was closed has
  // its file removed too.
  if (e.finished && !e.completed) {
    // A partial sheet must not count as downloaded.
    app_.storage().remove(notat_file(page, sheet_row_.number));
    filenotat2 = kNoHandle;
  }
  if (screen_.pausescreen != 3) return;
  if (!e.finished) {
    screen_.sts = percent(e.bytes, e.total);
  } else if (e.completed) {
    screen_.sts = "100%";
    screen_.set_timer(kSheetOpenTimer, kSheetOpenFrames);
  } else {
    screen_.sts = "problem in download the notat";
    screen_.set_timer(kSheetCloseTimer, kSheetCloseFrames);
  }
}

// The row changes at once and the request's handle is dropped, so a failed request does not undo
// the count. A like takes 4 to 5 and a second call takes it back to 4; an unlike at 0 stays at 0.
void toggle_like(App& app, LabRow& row) {
  const int page = open_page(app);
  const std::string body = "name=" + std::to_string(row.number) + "&hash=" + url_encode(app.pf.deployment.access_value);
  if (row.liked == 0) {
    app.pf.net.http_post(page == 0 ? "/quvinet/db/addscorequvi0.php" : "/quvinet/db/addscorequvi1.php", body,
                         kMaxShortReplyBytes);
    row.likes += 1;
    row.liked = 1;
  } else {
    app.pf.net.http_post(page == 0 ? "/quvinet/db/addscorequvi00.php" : "/quvinet/db/addscorequvi11.php", body,
                         kMaxShortReplyBytes);
    row.likes = std::max(0, row.likes - 1);
    row.liked = 0;
  }
  {
    // Both files are keyed by song number: song 42 gets l42 with 1 or 0 here and n42 with its
    // count below.
    IniFile press(app.storage(), like_press_file(page));
    press.write_real("pp", "l" + std::to_string(row.number), row.liked);
  }
  IniFile likes(app.storage(), like_count_file(page));
  likes.write_real("qq", "n" + std::to_string(row.number), row.likes);
}

}  // namespace mk
