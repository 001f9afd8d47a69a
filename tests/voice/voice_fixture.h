// An app on the voice recorder with every permission granted, and helpers to
// press its controls and to lay a performance into the grid.
#pragma once

#include <string>

#include "core/layout.h"
#include "performance/grid.h"
#include "platform/ini.h"
#include "tests/support/app_fixture.h"
#include "voice/mysongs_screen.h"
#include "voice/record_screen.h"
#include "voice/voice_service.h"

namespace mk::test {

class VoiceTest : public AppTest {
 protected:
  void SetUp() override {
    host().device.granted = {"*"};
    start_to_main();
  }

  void open_recorder() {
    app().goto_screen(screens::record);
    frames_until(screens::record, 5);
  }
  void open_takes() {
    app().goto_screen(screens::mysongs);
    frames_until(screens::mysongs, 5);
  }
  record_o& rec() { return *host().runtime().find<record_o>(); }
  mysongs_o& takes() { return *host().runtime().find<mysongs_o>(); }

  void press(const Rect& r) {
    down(0, static_cast<float>(r.cx()), static_cast<float>(r.cy()));
    frames(1);
    up(0);
    frames(1);
  }

  // A performance of one note on key 0 (pressed at 100 ms, released at
  // 400 ms), `seconds` long.
  void one_note(double seconds = 5) {
    for (auto& row : app().PlayArray) row.fill(0);
    grid_ensure_row(app(), 1);
    app().PlayArray[0][0] = 100;
    app().PlayArray[1][0] = 400;
    app().MaxRow = 2;
    app().counttime = 1;
    app().music_time = seconds;
  }

  // Records a take on the recorder screen and stops it.
  void record_take() {
    press(layout::voice::kRecord);
    ASSERT_EQ(rec().REC, 1);
    press(layout::voice::kStop);
    ASSERT_TRUE(storage().exists(kCurrentTake));
  }
  // Saves the current take under `name`, ending on the takes screen.
  void save_take(const std::string& name) {
    press(layout::voice::kSave);
    ASSERT_FALSE(host().dialogs.open().empty());
    ASSERT_EQ(host().dialogs.open().back().type, "text_input");
    host().dialogs.answer(DialogAnswer::ok, name);
    frames(2);
  }

  std::string list_value(const std::string& section, int slot) {
    IniFile ini(storage(), kTakeList);
    return ini.read_string(section, take_key(slot), "<none>");
  }
  std::string last_dialog() const {
    return host_->dialogs.open().empty() ? "" : host_->dialogs.open().back().text;
  }
};

}  // namespace mk::test
