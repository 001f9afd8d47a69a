// The voice recorder record_r: the user sings over the loaded song while the
// microphone records; the take plays back with the song and is saved under a
// name into one of the 16 take slots. Once a library song was opened, its sung
// text is fetched and shown three lines at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/button.h"

namespace mk {

// record_o: the recorder's controller. Its record, play, stop, save and text
// arrow areas act when a finger goes down on them.
class record_o : public AppObject {
 public:
  explicit record_o(App& app) : AppObject(app) { depth = -100; }
  const char* kind() const override { return "record_o"; }
  void create() override;
  void timer(int index) override;
  void touch_pressed(int, const TouchPoint& p) override;
  void step() override;
  void async(const AsyncEvent& e) override;
  void draw() override;
  void destroy() override;

  void record_button();
  void play_button();
  void stop_button();
  void save_button();

  enum Timers { kBlink = 0, kText = 1 };

  int REC = 0;
  int PLAY = 0;
  int REC_ind = 0;
  Handle msg = kNoHandle;
  Handle post = kNoHandle;
  std::vector<std::string> arr_txt;
  int arr_index = 0;

  // Lines kept of a sung text, and bytes of one line.
  static constexpr size_t kMaxLines = 2000;
  static constexpr size_t kMaxLineBytes = 2000;

 private:
  void request_text();
  void save_answer(const std::string& typed);

  PictureId bg_ = kNoPicture, rec_ = kNoPicture, play_ = kNoPicture, stop_ = kNoPicture, save_ = kNoPicture,
            up_ = kNoPicture, down_ = kNoPicture;
};

// The lines of a sung-text reply, in reading order (not yet shaped): split at
// each line feed, empty lines kept, a carriage return before the line feed
// dropped; at most `max_lines` lines of at most `max_bytes` bytes each.
std::vector<std::string> sung_text_lines(std::string_view body, size_t max_lines, size_t max_bytes);

// goto_mysongs: opens the takes screen.
class goto_mysongs : public Button {
 public:
  explicit goto_mysongs(App& app);
  const char* kind() const override { return "goto_mysongs"; }
  void released_on(int, const TouchPoint&) override;
};

ScreenDef record_screen(App& app);

}  // namespace mk
