/*
 * Records the voice over the running song, replays the result, saves it under a typed name and
 * shows the song's words. The recorder writes one working take, kCurrentTake; save_button asks for
 * a name, and the answer comes back through async to save_answer, which copies that take into a
 * slot and lists it. The words take a similar path: a timer sends the request, async splits and
 * shapes the reply into arr_txt, and draw shows three lines around arr_index. REC and PLAY tell
 * whether a take is being recorded or replayed, and the buttons end one before starting the other.
 */
#include "voice/record_screen.h"

#include <memory>

#include "core/key_labels.h"
#include "core/keyboard.h"
#include "core/layout.h"
#include "core/navigation.h"
#include "performance/player.h"
#include "performance/progress_bar.h"
#include "platform/ini.h"
#include "rhythm/rhythm_playback.h"
#include "text/arabic_shaping.h"
#include "text/utf8.h"
#include "tuning/main_controls.h"
#include "tuning/quarter_tone_toggles.h"
#include "voice/voice_service.h"

namespace mk {

namespace {

// REC_ind flips once per interval, so a full blink of the record button lasts 20 frames, 10 in
// each state.
constexpr int kBlinkFrames = 10;
constexpr const char* kNamePrompt = "أدخل اسم الاغنية";

// The middle line of the text window and the distance to its neighbours.
constexpr double kMiddleY = 200, kLineGap = 62;

// The maqam picture, the tuning marks and the key labels over the keyboard,
// and the progress bar.
class record_over : public AppObject {
 public:
  explicit record_over(App& app) : AppObject(app) { depth = 30; }
  const char* kind() const override { return "record_over"; }
  void draw() override {
    draw_mkam_picture(app);
    draw_key_marks(app);
    draw_key_labels(app);
    draw_progress_bar(app, static_cast<float>(layout::main_bar_y), static_cast<float>(layout::main_bar_text_y));
  }
};

}  // namespace

// Cuts the body at line feeds, drops a carriage return before each, and shortens each line to
// max_bytes. Empty lines are kept, also the one after a final line feed: "a\r\nb\n" gives "a", "b"
// and "". An empty body gives one empty line.
std::vector<std::string> sung_text_lines(std::string_view body, size_t max_lines, size_t max_bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (lines.size() < max_lines) {
    size_t end = body.find('\n', start);
    std::string_view line = body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(std::string(utf8_prefix(line, max_bytes)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

void record_o::create() {
  REC = PLAY = REC_ind = 0;
  msg = post = kNoHandle;
  app.notat = app.playing = app.pouse = 0;
  arr_txt.clear();
  arr_index = 0;
  take_pending_offset(app);
  reload_mkam_picture(app);
  set_timer(kBlink, 1);
  set_timer(kText, 1);
  Draw& d = app.draw();
  bg_ = d.sprite("record_bg");
  rec_ = d.sprite("rec_record");
  play_ = d.sprite("rec_play");
  stop_ = d.sprite("btn_stop");
  save_ = d.sprite("btn_rec_save");
  up_ = d.sprite("rec_text_up");
  down_ = d.sprite("rec_text_down");
}

// Timers run once: the blink sets itself again here, while the text timer is set by create and
// again by async after a failed reply.
void record_o::timer(int index) {
  if (index == kBlink) {
    REC_ind = 1 - REC_ind;
    set_timer(kBlink, kBlinkFrames);
  } else if (index == kText) {
    request_text();
  }
}

// A negative num0 sends no request, so post stays empty, no reply or retry follows, and the text
// window remains blank.
void record_o::request_text() {
  if (app.num0 <= -1) return;
  post = app.pf.net.http_get("/quvinet/txtrecordaudio0/" + std::to_string(app.num0) + ".txt", kMaxSungTextBytes);
}

// The arrows move arr_index without a limit; step brings it back into range.
void record_o::touch_pressed(int, const TouchPoint& p) {
  namespace v = layout::voice;
  if (v::kRecord.contains(p.x, p.y)) record_button();
  else if (v::kPlay.contains(p.x, p.y)) play_button();
  else if (v::kStop.contains(p.x, p.y)) stop_button();
  else if (v::kSave.contains(p.x, p.y)) save_button();
  else if (v::kTextUp.contains(p.x, p.y)) --arr_index;
  else if (v::kTextDown.contains(p.x, p.y)) ++arr_index;
}

// A second tap while recording ends the take. REC is handed to VoiceRecordStop_ and not cleared
// here, whereas PLAY is cleared by the caller wherever playback stops.
void record_o::record_button() {
  app.sound().stop_all();
  if (PLAY) {
    PLAY = 0;
    VoicePlayStop_(app);
  }
  // Both permissions are looked up first, so that one tap asks for whatever is missing. Recording
  // then needs another tap.
  bool mic = mic_permission(app), files = storage_permission(app);
  if (!mic || !files) {
    if (!mic) request_mic_permission(app);
    if (!files) request_storage_permission(app);
    return;
  }
  if (REC) {
    VoiceRecordStop_(app, REC);
    return;
  }
  const char* no_mic = app.lang == 2 ? kNoMicrophoneArabic : kNoMicrophoneEnglish;
  if (!app.pf.recorder.has_microphone()) {
    // Nothing to record from: said before anything starts.
    app.pf.dialogs.message(no_mic);
    return;
  }
  REC = 1;
  if (!app.pf.recorder.start(service_path(app, kCurrentTake))) {
    // The service could not start: recording stays off, and says so; the
    // song still plays.
    REC = 0;
    app.pf.dialogs.message(no_mic);
  } else if (is_ios(app)) {
    // iOS keeps the service's folder for finding, copying and deleting takes.
    IniFile ini(app.storage(), kRecordFolderFile);
    ini.write_string("path", "path", service_path(app, ""));
  }
  play_from_start(app);
}

// A running recording is ended first, because the take looked for below is the same kCurrentTake.
// PLAY becomes 1 only when the file exists and its playback has started; otherwise the user is
// told to record first.
void record_o::play_button() {
  app.sound().stop_all();
  if (REC) VoiceRecordStop_(app, REC);
  if (!storage_permission(app)) {
    request_storage_permission(app);
    return;
  }
  if (!PLAY) {
    if (app.storage().exists(VoiceFilePath_(app, kCurrentTake, 1)) &&
        VoicePlayStart_(app, VoiceFilePath_(app, kCurrentTake, 0))) {
      PLAY = 1;
      play_from_start(app);
    } else {
      app.sound().stop_all();
      app.pf.dialogs.message(kRecordFirst);
    }
  } else {
    // The song stops with the take, or the player would go on sounding it.
    app.sound().stop_all();
    VoicePlayStop_(app);
    PLAY = 0;
  }
}

void record_o::stop_button() {
  app.sound().stop_all();
  if (REC) VoiceRecordStop_(app, REC);
  if (PLAY) {
    PLAY = 0;
    VoicePlayStop_(app);
  }
}

// Only opens the name dialog and keeps its handle in msg; nothing is stored until the answer
// reaches async.
void record_o::save_button() {
  if (REC) VoiceRecordStop_(app, REC);
  if (PLAY) {
    PLAY = 0;
    VoicePlayStop_(app);
  }
  if (app.storage().exists(VoiceFilePath_(app, kCurrentTake, 1)))
    msg = app.pf.dialogs.text_input(kNamePrompt, "");
  else
    app.pf.dialogs.message(kRecordFirst);
}

void record_o::save_answer(const std::string& typed) {
  std::string name = adjust_arabic_text(std::string_view(typed));
  if (!take_name_problem(typed, name).empty()) {
    // The name is kept in the take list: one that would not come back from
    // it as typed is refused, and nothing is saved.
    app.pf.dialogs.message(app.lang == 2 ? "لا يمكن حفظ التسجيل بهذا الاسم، اختر اسما آخر"
                                         : "A take cannot be saved under this name, please choose another one");
    return;
  }
  // The first slot without a PL key is used. When all are taken, slot stays at the last one and
  // the new take replaces the one there.
  int slot = kTakeSlots - 1;
  {
    IniFile list(app.storage(), kTakeList);
    for (int n = 0; n < kTakeSlots; ++n)
      if (list.read_string("PL", take_key(n), "__") == "__") {
        slot = n;
        break;
      }
  }
  // The file first: a slot is listed only once its take is on disk.
  std::string dest = VoiceFilePath_(app, take_file(slot), 1);
  // The take is copied, not listed where it lies, because destroy removes the working file when
  // this screen closes.
  app.storage().remove(dest);
  if (!app.storage().copy(VoiceFilePath_(app, kCurrentTake, 1), dest)) {
    app.pf.dialogs.message(app.lang == 2 ? "تعذر حفظ التسجيل" : "The take could not be saved");
    return;
  }
  // The song number goes in beside the name; the takes screen reads it back to load the same song.
  // The result of close decides whether the save counts, and the screen changes only after that.
  IniFile list(app.storage(), kTakeList);
  list.write_string("PL", take_key(slot), name);
  list.write_string("song", take_key(slot), std::to_string(app.num0));
  if (!list.close()) {
    app.pf.dialogs.message(app.lang == 2 ? "تعذر حفظ التسجيل" : "The take could not be saved");
    return;
  }
  app.goto_screen(screens::mysongs);
}

void record_o::step() {
  const int lines = static_cast<int>(arr_txt.size());
  // The order matters when there are no lines: the first test gives -1 and the second lifts it to
  // 0.
  if (arr_index > lines - 1) arr_index = lines - 1;
  if (arr_index < 0) arr_index = 0;
  if (app.playing == 1) player_step(app);
}

void record_o::async(const AsyncEvent& e) {
  if (e.kind == AsyncKind::dialog) {
    // An answer counts only if its handle is the one being waited for. msg is cleared at once, so
    // the same answer cannot save twice.
    if (msg == kNoHandle || e.handle != msg) return;
    msg = kNoHandle;
    if (e.answer == DialogAnswer::ok && !e.text.empty()) save_answer(e.text);
    return;
  }
  if (e.kind != AsyncKind::http || post == kNoHandle || e.handle != post) return;
  post = kNoHandle;
  // A body reading "IOException" is treated as a failure even with status 200, or the word would
  // be shown as the song's text.
  if (e.completed && e.status == 200 && !e.body.empty() && e.body != "IOException") {
    LetterTableCache cache;
    arr_txt.clear();
    for (const std::string& line : sung_text_lines(e.body, kMaxLines, kMaxLineBytes))
      arr_txt.push_back(adjust_arabic_text1(cache, std::string_view(line)));
    arr_index = 0;
  } else {
    set_timer(kText, 1);
  }
}

void record_o::draw() {
  namespace v = layout::voice;
  Draw& d = app.draw();
  d.set_background(Color{18, 14, 12, 255}, kNoPicture);
  d.picture(bg_, 0, 0);

  PictureStyle st;
  // The lit state needs both a recording and the blink's second half, since REC_ind goes on
  // flipping when nothing is recorded.
  st.state = REC == 1 && REC_ind == 1 ? 1 : 0;
  d.picture(rec_, static_cast<float>(v::kRecord.x), static_cast<float>(v::kRecord.y), st);
  st.state = PLAY == 1 ? 1 : 0;
  d.picture(play_, static_cast<float>(v::kPlay.x), static_cast<float>(v::kPlay.y), st);
  d.picture(stop_, static_cast<float>(v::kStop.x), static_cast<float>(v::kStop.y));
  d.picture(save_, static_cast<float>(v::kSave.x), static_cast<float>(v::kSave.y));

  TextStyle title;
  title.color = colors::white;
  title.halign = HAlign::center;
  title.valign = VAlign::middle;
  d.text(app.select, static_cast<float>(v::kTitleText.cx()), static_cast<float>(v::kTitleText.cy()), title);

  const int lines = static_cast<int>(arr_txt.size());
  if (lines == 0) return;
  // Limited again here without changing arr_index, so that drawing never indexes outside arr_txt,
  // whether or not step has run since the last touch.
  const int i = arr_index < 0 ? 0 : (arr_index >= lines ? lines - 1 : arr_index);
  const float cx = static_cast<float>(v::kLyrics.cx());
  TextStyle current;
  current.scale = 1.1f;
  current.color = colors::white;
  current.halign = HAlign::center;
  current.valign = VAlign::middle;
  TextStyle other = current;
  other.scale = 0.8f;
  other.color = Color{200, 190, 170, 255};
  d.text(arr_txt[static_cast<size_t>(i)], cx, static_cast<float>(kMiddleY), current);
  // The neighbours stand at y 138 and 262 around the middle line at 200. Each arrow is drawn only
  // with its neighbour: on the first of five lines there is a down arrow but no up arrow.
  if (i > 0) {
    d.text(arr_txt[static_cast<size_t>(i - 1)], cx, static_cast<float>(kMiddleY - kLineGap), other);
    d.picture(up_, static_cast<float>(v::kTextUp.x), static_cast<float>(v::kTextUp.y));
  }
  if (i + 1 < lines) {
    d.text(arr_txt[static_cast<size_t>(i + 1)], cx, static_cast<float>(kMiddleY + kLineGap), other);
    d.picture(down_, static_cast<float>(v::kTextDown.x), static_cast<float>(v::kTextDown.y));
  }
}

void record_o::destroy() {
  if (REC) VoiceRecordStop_(app, REC);
  if (PLAY) {
    PLAY = 0;
    VoicePlayStop_(app);
  }
  // A song started under a recording that the service refused goes no
  // further than this screen either.
  if (app.playing == 1) {
    stop_key(app);
    stop_rhythm_sound(app);
  }
  // Removed only after recording and playback have been stopped above, as both use this file. A
  // take that was not saved is lost here.
  std::string take = VoiceFilePath_(app, kCurrentTake, 1);
  if (app.storage().exists(take)) app.storage().remove(take);
}

goto_mysongs::goto_mysongs(App& app) : Button(app, "btn_goto_mysongs", layout::voice::kMySongs) { press_look = true; }

void goto_mysongs::released_on(int, const TouchPoint&) {
  app.goto_screen(screens::mysongs);
  app.sound().stop_all();
}

// The factories keep a reference to app, so app must outlive the returned ScreenDef.
ScreenDef record_screen(App& app) {
  ScreenDef s{screens::record, {}};
  s.objects.push_back([&app] { return std::make_unique<record_o>(app); });
  s.objects.push_back([&app] { return std::make_unique<Keis_Control>(app); });
  s.objects.push_back([&app] { return std::make_unique<record_over>(app); });
  s.objects.push_back([&app] { return std::make_unique<goto_mysongs>(app); });
  s.objects.push_back([&app] { return std::make_unique<back_main_o>(app, layout::voice::kBack); });
  return s;
}

}  // namespace mk
