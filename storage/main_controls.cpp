/*
 * Provides the main screen's save control and its way to the song list. Saving takes two stages: a
 * press stops the sound and opens a name dialog, and the answer arrives later as an event matched
 * by the handle kept in savemusic. Only that second stage writes the song file, then the playlist,
 * then refreshes the local list.
 */
#include "storage/main_controls.h"

#include <memory>

#include "core/button.h"
#include "core/keyboard.h"
#include "core/layout.h"
#include "storage/playlist.h"
#include "storage/song_file.h"
#include "text/arabic_shaping.h"

namespace mk {

namespace {

// Opens the song list screen.
class goto_music : public Button {
 public:
  explicit goto_music(App& app) : Button(app, layout::main_screen::kNav[2].sprite, layout::main_screen::kNav[2].r) {
    press_look = true;
  }
  const char* kind() const override { return "goto_music"; }
  void released_on(int, const TouchPoint&) override {
    // Playback and held keys are stopped before the screen changes.
    app.ekaaaSTOP = 0;
    app.sound().stop_all();
    stop_key(app);
    app.labmusicpage = 0;
    app.goto_screen(screens::music);
  }
};

}  // namespace

save::save(App& app) : Button(app, layout::main_screen::kNav[3].sprite, layout::main_screen::kNav[3].r) {
  press_look = true;
}

void save::pressed_on(int, const TouchPoint&) {
  app.stekaaa = app.eqaafix;
  app.ekaaaSTOP = 0;
  app.sound().stop_all();
  if (app.ChkRecord == 1) {
    // A recording without notes opens no dialog and gives no message.
    if (app.counttime == 0) return;
    stop_key(app);
    app.savemusic = app.pf.dialogs.text_input(
        app.lang == 2 ? "ادخل اسم المعزوفه لطفا" : "Enter the name of the song please", "");
  } else if (app.ChkRecord == 0) {
    app.pf.dialogs.message(app.lang == 2 ? "يمكنك حفظ المعزوفات التي قمت بتسجيلها فقط"
                                         : "You can save only the ones you recorded");
  }
}

void save::async(const AsyncEvent& e) {
  // The handle comparison keeps answers to other dialogs from being taken as a song name;
  // kNoHandle never matches.
  if (e.kind != AsyncKind::dialog || e.handle == kNoHandle || e.handle != app.savemusic) return;
  app.savemusic = kNoHandle;
  if (e.answer != DialogAnswer::ok || e.text.empty()) return;
  // Shaping comes before the name check, so the name tested is the very one used for the song and
  // the selection.
  std::string name = adjust_arabic_text(std::string_view(e.text));
  if (!song_name_ok(name)) {
    // The name becomes a file name: one that would name another path, or one
    // of the app's own files, is refused and nothing is written.
    app.pf.dialogs.message(app.lang == 2 ? "لا يمكن حفظ المعزوفه بهذا الاسم، اختر اسما آخر"
                                         : "A song cannot be saved under this name, please choose another one");
    return;
  }
  app.Name = name;
  app.select = name;
  if (!write_song(app)) {
    app.pf.dialogs.message(app.lang == 2 ? "تعذر حفظ المعزوفه" : "The song could not be saved");
    return;
  }
  // By now the song file is written; a playlist failure is reported, but the file stays and the
  // list is still refreshed.
  if (!save_playlist(app)) app.pf.dialogs.message(playlist_write_failed_text(app));
  LocalMusicCheck(app);
}

void add_song_objects(App& app, std::vector<ObjectFactory>& objects) {
  objects.push_back([&app] { return std::make_unique<goto_music>(app); });
  objects.push_back([&app] { return std::make_unique<save>(app); });
}

}  // namespace mk
