// The song upload screen PickShareMusicR: the user picks a saved song from
// the paged song grid, gives a performer name, an e-mail address and a
// country, and a copy of the song file with these three values is sent to
// the library server for review. Every way out opens the library screen Lab.
#pragma once

#include <string>

#include "core/button.h"

namespace mk {

ScreenDef pickshare_screen(App& app);

// The copy of the picked song that is sent, in the app's storage.
inline constexpr const char* kUploadFile = "upload.ini";
inline constexpr const char* kUploadPath = "/quvinet/songs/bintofile.php?";

// The upload name: a random number 0..1000000, the local hour, minute and
// second (no leading zeros), the milliseconds since start, then ".ini".
std::string upload_name(App& app);
// The request body: "string=" base64 of the file, "&name=" the upload name.
std::string upload_form(const std::string& base64, const std::string& name);

// The controller PickMusic: the song grid, the dialogs, the preparation and
// sending of the upload, its reply and the waiting overlay.
class PickMusic : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "PickMusic"; }
  void create() override;
  void destroy() override;
  void touch_released(int, const TouchPoint& p) override;
  void timer(int index) override;
  void step() override;
  void async(const AsyncEvent& e) override;
  void draw() override;

  // Pauses and hides the screen's objects while the country chooser is up,
  // and resumes them.
  void pause_screen(bool paused);
  // The chooser's answer: the country 1..9.
  void country_chosen(int country);
  bool paused() const { return paused_; }

  int chtas = 0;
  std::string aa;
  int waiting = 0;
  Handle post = kNoHandle;
  PictureId spback__ = kNoPicture;

 private:
  void ask_performer();
  void prepare();
  void send();
  void leave();

  Handle performer_ = kNoHandle, mail_ = kNoHandle, no_song_ = kNoHandle;
  bool paused_ = false;
};

// The back button: opens Lab while no song is picked.
class ShareBack : public Button {
 public:
  explicit ShareBack(App& app);
  const char* kind() const override { return "ShareBack"; }
  void released_on(int, const TouchPoint&) override;
  void draw() override;
};

// Shown once the upload is being prepared: opens Lab.
class Cancel_upload : public Button {
 public:
  explicit Cancel_upload(App& app);
  const char* kind() const override { return "Cancel_upload"; }
  void create() override;
  void released_on(int, const TouchPoint&) override;
};

// The full-screen country chooser over the paused upload screen.
class object198choosetasneef : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "object198choosetasneef"; }
  void create() override;
  void destroy() override;
  void touch_pressed(int, const TouchPoint& p) override;
  void draw() override;

  // The country of the button under a point (1..9), 0 for none.
  static int country_at(float x, float y);

 private:
  PictureId picture_ = kNoPicture;
};

}  // namespace mk
