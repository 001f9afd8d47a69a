/*
 * Lists the saved voice takes, replays one with its song and deletes it. Taken from the take list
 * file, str holds the names and son the song numbers; an empty name marks a free slot, which is
 * not drawn and ignores taps. PLAY and PLAYsel carry the state between touches: starting a take
 * sets both, the stop button leaves both as they are, and delete acts on PLAYsel. While the song
 * runs, step drives the player, and destroy ends the take's playback when the screen closes.
 */
#include "voice/mysongs_screen.h"

#include <memory>

#include "core/keyboard.h"
#include "core/layout.h"
#include "core/state_line.h"
#include "instruments/voices.h"
#include "performance/player.h"
#include "platform/ini.h"
#include "storage/song_file.h"

namespace mk {

void mysongs_o::create() {
  app.notat = 0;
  PLAY = 0;
  PLAYsel = -1;
  IniFile list(app.storage(), kTakeList);
  for (int n = 0; n < kTakeSlots; ++n) {
    str[static_cast<size_t>(n)] = list.read_string("PL", take_key(n), "");
    son[static_cast<size_t>(n)] = list.read_string("song", take_key(n), "");
  }
  Draw& d = app.draw();
  bg_ = d.sprite("mysongs_bg");
  hi_ = d.sprite("take_hi");
  stop_ = d.sprite("btn_takes_stop");
  delete_ = d.sprite("btn_delete");
}

void mysongs_o::touch_pressed(int, const TouchPoint& p) {
  if (layout::voice::kTakesStop.contains(p.x, p.y)) return stop_button();
  if (layout::voice::kTakesDelete.contains(p.x, p.y)) return delete_button();
  for (int n = 0; n < kTakeSlots; ++n)
    if (layout::voice::take(n).contains(p.x, p.y)) {
      if (!str[static_cast<size_t>(n)].empty()) tap_slot(n);
      return;
    }
}

// A take starts only while PLAY is 0. With PLAY at 1, a tap on a named slot, even another one,
// just stops the sound and drops the selection: with take 3 playing, a first tap on 5 gives PLAY 0
// and PLAYsel -1, and a second tap plays 5. The same holds after the stop button, since it leaves
// PLAY at 1.
void mysongs_o::tap_slot(int n) {
  if (!storage_permission(app)) {
    request_storage_permission(app);
    return;
  }
  if (PLAY == 0 && n != PLAYsel) {
    // The path built with 1 goes to storage calls, the one built with 0 to VoicePlayStart_; keep
    // the two apart.
    const std::string file = VoiceFilePath_(app, take_file(n), 1);
    if (!app.storage().exists(file)) {
      app.pf.dialogs.message(kFileNotExist);
      return;
    }
    // The take is replayed over the built-in library song it was sung over;
    // when that song is not there, over the performance in memory.
    app.pageonline = 0;
    // Name is set before loadARB, and the load comes before play_from_start, so that the song
    // started is the one the take was saved with.
    app.Name = son[static_cast<size_t>(n)];
    loadARB(app);
    // One left by an earlier take goes first, or they would pile up with each take played.
    if (Object* old = runtime().find("give_instroment_o")) runtime().remove_object(*old);
    runtime().create<give_instroment_o>(app);
    play_from_start(app);
    VoicePlayStart_(app, VoiceFilePath_(app, take_file(n), 0));
    PLAY = 1;
    PLAYsel = n;
  } else {
    VoicePlayStop_(app);
    app.sound().stop_all();
    PLAY = 0;
    PLAYsel = -1;
  }
}

void mysongs_o::stop_button() {
  if (PLAY != 1) return;
  // The take stays selected for the delete button; the song stops too, or
  // the player would go on sounding it.
  VoicePlayStop_(app);
  app.sound().stop_all();
}

void mysongs_o::delete_button() {
  // PLAYsel is -1 when nothing is selected, so its range is tested before it serves as an index.
  if (PLAYsel < 0 || PLAYsel >= kTakeSlots || str[static_cast<size_t>(PLAYsel)].empty()) return;
  delete_slot(PLAYsel);
}

// The list is rewritten before anything else: if that fails, the names in memory and the take's
// file stay as they were. Both keys are removed, not emptied, because the recorder finds a free
// slot by its missing PL key.
void mysongs_o::delete_slot(int n) {
  {
    std::string text = app.storage().read_text(kTakeList).value_or("");
    IniDocument doc = IniDocument::parse(text);
    doc.remove_key("PL", take_key(n));
    doc.remove_key("song", take_key(n));
    if (!app.storage().write_text(kTakeList, doc.to_text())) {
      app.pf.dialogs.message(app.lang == 2 ? "تعذر حذف التسجيل" : "The take could not be deleted");
      return;
    }
  }
  str[static_cast<size_t>(n)].clear();
  son[static_cast<size_t>(n)].clear();
  const std::string file = VoiceFilePath_(app, take_file(n), 1);
  if (app.storage().exists(file)) app.storage().remove(file);
  if (PLAYsel == n) PLAYsel = -1;
  if (PLAY == 1) {
    VoicePlayStop_(app);
    app.sound().stop_all();
  }
}

void mysongs_o::step() {
  if (app.playing == 1) player_step(app);
}

void mysongs_o::draw() {
  Draw& d = app.draw();
  d.set_background(Color{18, 14, 12, 255}, kNoPicture);
  d.picture(bg_, 0, 0);
  TextStyle name;
  name.scale = 0.8f;
  name.color = colors::white;
  name.halign = HAlign::center;
  name.valign = VAlign::middle;
  bool any = false;
  for (int n = 0; n < kTakeSlots; ++n) {
    const std::string& s = str[static_cast<size_t>(n)];
    if (s.empty()) continue;
    any = true;
    const Rect b = layout::voice::take(n);
    if (PLAY == 1 && n == PLAYsel) d.picture(hi_, static_cast<float>(b.x), static_cast<float>(b.y));
    // The name is centred, so 16 less than the button's width leaves 8 free on either side.
    name.wrap_width = static_cast<float>(b.w - 16);
    d.text(s, static_cast<float>(b.cx()), static_cast<float>(b.cy()), name);
  }
  if (!any) {
    // Slot 0 is top right and the last slot bottom left, so the line is centred between the left
    // edge of the right column and the right edge of the left one, which is the middle of the
    // grid.
    const Rect first = layout::voice::take(0), last = layout::voice::take(kTakeSlots - 1);
    draw_state_line(app, "لا توجد تسجيلات بعد: سجل صوتك على شاشة التسجيل ثم احفظه",
                    "No takes yet: record your voice on the recorder screen, then save it",
                    static_cast<float>((first.x + last.right()) / 2),
                    static_cast<float>((first.y + last.bottom()) / 2));
  }
  d.picture(stop_, static_cast<float>(layout::voice::kTakesStop.x), static_cast<float>(layout::voice::kTakesStop.y));
  d.picture(delete_, static_cast<float>(layout::voice::kTakesDelete.x),
            static_cast<float>(layout::voice::kTakesDelete.y));
}

void mysongs_o::destroy() {
  if (PLAY == 1) app.pf.recorder.stop_playback();
}

back_recsongs_o::back_recsongs_o(App& app) : Button(app, "btn_back", layout::voice::kTakesBack) {}

void back_recsongs_o::draw() {
  state = app.lang == 2 ? 1 : 0;
  Button::draw();
}

void back_recsongs_o::released_on(int, const TouchPoint&) {
  app.goto_screen(screens::record);
  app.sound().stop_all();
}

ScreenDef mysongs_screen(App& app) {
  ScreenDef s{screens::mysongs, {}};
  s.objects.push_back([&app] { return std::make_unique<mysongs_o>(app); });
  s.objects.push_back([&app] { return std::make_unique<back_recsongs_o>(app); });
  return s;
}

}  // namespace mk
