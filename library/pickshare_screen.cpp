/*
 * Runs one song upload as a chain of dialogs, timers and events owned by PickMusic. A tap on the
 * grid stores the song in app.select, then the performer and mail dialogs and the country chooser
 * each hand over to the next step through async() or country_chosen(). prepare() then builds the
 * copy with the three values and send() posts it; the reply ends the chain. app.oneclick is the
 * shared lock that stops further picks and disables ShareBack once a song is taken, while
 * Cancel_upload becomes the way out from prepare() on.
 */
#include "library/pickshare_screen.h"

#include <memory>
#include <optional>

#include "core/layout.h"
#include "platform/ini.h"
#include "storage/music_screen.h"
#include "storage/song_file.h"

namespace mk {

namespace lay = layout::upload;

namespace {

// PickMusic's timers, each one frame after its cause.
constexpr int kAskPerformerTimer = 0, kAskMailTimer = 1, kPrepareTimer = 2, kSendTimer = 3;

// The texts are Arabic when app.lang is 2 and English for any other value.
std::string pick(const App& app, const char* ar, const char* en) { return app.lang == 2 ? ar : en; }

std::string unreadable(const App& app) {
  return pick(app, "تعذرت قراءة ملف المعزوفه", "The song file could not be read");
}

}  // namespace

// The parts are joined without separators or padding: random 42 at 9:05:07 with now() at 1234
// gives "429571234.ini".
std::string upload_name(App& app) {
  DateTime t = app.pf.clock.date();
  return std::to_string(app.pf.device.random_int(1000000)) + std::to_string(t.hour) + std::to_string(t.minute) +
         std::to_string(t.second) + std::to_string(static_cast<long long>(app.now())) + ".ini";
}

std::string upload_form(const std::string& base64, const std::string& name) {
  return "string=" + base64 + "&name=" + name;
}

// ---- PickMusic ------------------------------------------------------------

void PickMusic::create() {
  depth = -100;
  chtas = 0;
  aa = "";
  waiting = 0;
  app.oneclick = 0;
  // Both stay "-1" until their dialogs are confirmed in async().
  app.username = app.useremail = "-1";
  app.s = 0;
  spback__ = app.draw().load_picture("PicShare_BG.png");
  app.draw().set_background(colors::black, spback__);
}

void PickMusic::destroy() {
  // The background is detached from the picture before the picture is released, so the screen
  // never refers to a released one.
  app.draw().set_background(colors::black, kNoPicture);
  if (spback__ != kNoPicture) app.draw().release_picture(spback__);
  spback__ = kNoPicture;
}

void PickMusic::leave() { app.goto_screen(screens::lab); }

void PickMusic::touch_released(int, const TouchPoint& p) {
  // oneclick stays 1 after a pick, so touches during the dialogs or the upload can't replace
  // app.select halfway through.
  if (app.oneclick != 0 || paused_) return;
  int i = used_song_entry_at(app, p.x, p.y);
  if (i < 0) return;
  app.select = app.Playlist[static_cast<size_t>(i)];
  app.oneclick = 1;
  waiting = 1;
  set_timer(kAskPerformerTimer, 1);
}

void PickMusic::ask_performer() {
  // The handle kept here lets async() unlock the grid when this message is closed; no performer
  // dialog opens in that case.
  if (app.select == "none") {
    no_song_ = app.pf.dialogs.message("No song");
    return;
  }
  performer_ = app.pf.dialogs.text_input(
      pick(app, "ادخل اسم العازف لطفا , سيظهر للمستخدمين", " Please enter your name"), "");
}

void PickMusic::timer(int index) {
  switch (index) {
    case kAskPerformerTimer: ask_performer(); break;
    case kAskMailTimer:
      mail_ = app.pf.dialogs.text_input(
          pick(app, "رجاء قم بكتابة ايميلك, لن يظهر للمستخدمين",
               "Please enter your email address, it won't be visible to users"),
          "");
      break;
    case kPrepareTimer: prepare(); break;
    case kSendTimer: send(); break;
    default: break;
  }
}

// Derived again on every step, so a change of startlist reaches app.s by itself: startlist 7 gives
// 6.
void PickMusic::step() { app.s = app.startlist - 1; }

// Only the pagers and ShareBack are hidden here. Cancel_upload isn't touched, since prepare()
// decides when it appears. The grid needs no object of its own: draw() and touch_released() test
// paused_.
void PickMusic::pause_screen(bool paused) {
  paused_ = paused;
  for (Object* o : runtime().objects()) {
    if (auto* b = dynamic_cast<song_pager*>(o)) b->visible = !paused;
    if (auto* b = dynamic_cast<ShareBack*>(o)) b->visible = !paused;
  }
}

// The pause ends first, so the pagers and the grid are back under the overlay before prepare()
// runs from its timer.
void PickMusic::country_chosen(int country) {
  pause_screen(false);
  chtas = country;
  set_timer(kPrepareTimer, 1);
}

// Cancel_upload is shown before anything can fail, so the user can leave even when the song can't
// be read. On that path the error text stays on the overlay and the send timer is never set.
void PickMusic::prepare() {
  if (auto* c = runtime().find<Cancel_upload>()) c->visible = true;
  Storage& st = app.storage();
  // A copy left by an earlier attempt is removed first, so that a failed copy can't leave an old
  // song under this name.
  if (st.exists(kUploadFile)) st.remove(kUploadFile);
  // The list entry names a file of the storage folder only when it is a
  // plain file name; a song that cannot be copied is not sent, since the
  // server would get the three added keys and no song.
  const std::string song = app.select + ".ini";
  // The name is tested first and the || stops there, so a rejected name never reaches the file
  // system.
  if (!song_name_ok(app.select) || !st.copy(song, kUploadFile)) {
    aa = unreadable(app);
    return;
  }
  {
    // The inner braces end f before the send timer is set, so the ini object is gone by the time
    // send() reads the file. Only the copy gets these keys; the saved song keeps its content.
    IniFile f(st, kUploadFile);
    f.write_string("Prefs", "Musicer Name", app.username);
    f.write_string("Prefs", "Musicer Mail", app.useremail);
    f.write_string("Prefs", "Music country", std::to_string(chtas));
  }
  aa = "Uploading Now, Please Wait ...";
  set_timer(kSendTimer, 1);
}

void PickMusic::send() {
  // The file is read before the connection test, but a missing connection is reported first. Both
  // early returns leave post at kNoHandle, so no reply is awaited.
  std::optional<std::string> body = app.storage().base64(kUploadFile);
  if (!app.pf.net.connected()) {
    app.pf.dialogs.message("please check your connection with internet");
    return;
  }
  if (!body) {
    aa = unreadable(app);
    return;
  }
  post = app.pf.net.http_post(kUploadPath, upload_form(*body, upload_name(app)), kMaxShortReplyBytes);
}

void PickMusic::async(const AsyncEvent& e) {
  // Handles not in use hold kNoHandle, so an event carrying that value would otherwise match the
  // first idle one, performer_, and be taken for its answer.
  if (e.handle == kNoHandle) return;
  if (e.kind == AsyncKind::dialog) {
    if (e.handle == performer_) {
      performer_ = kNoHandle;
      // Anything but ok abandons the upload and returns to Lab; an ok with an empty text is
      // accepted as it is.
      if (e.answer != DialogAnswer::ok) return leave();
      app.username = e.text;
      set_timer(kAskMailTimer, 1);
    } else if (e.handle == mail_) {
      mail_ = kNoHandle;
      if (e.answer != DialogAnswer::ok) return leave();
      app.useremail = e.text;
      // The screen is paused before the chooser is created, so the touch that picks a country
      // can't also reach a song or a pager.
      pause_screen(true);
      runtime().create<object198choosetasneef>(app);
    } else if (e.handle == no_song_) {
      // A list entry named "none" is no song: back to browsing, so that the
      // user can pick another one or leave.
      no_song_ = kNoHandle;
      app.oneclick = 0;
      waiting = 0;
    }
    return;
  }
  if (e.kind != AsyncKind::http || e.handle != post) return;
  post = kNoHandle;
  if (!e.completed) return;
  // The copy goes whatever the reply says, as prepare() builds a new one for the next upload.
  app.storage().remove(kUploadFile);
  // Success is exactly the body "1". For any other text the overlay stays and the user leaves
  // through Cancel_upload.
  if (e.body == "1") {
    app.pf.dialogs.message(pick(app, "تم رفع المعزوفه للسيرفر بنجاح ,بانتظار مراجعه المعزوفه ونشرها اذا كانت صالحه للنشر",
                                "Upload successful. Please wait for the agreement and publish of this song"));
    leave();
  } else {
    app.pf.dialogs.message(pick(app, "فشل التحميل, حاول مجددا في وقت اخر لطفا", "Upload Failed. Please try again later"));
  }
}

void PickMusic::draw() {
  Draw& d = app.draw();
  // The grid is drawn before the overlay so that the dark layer covers it. While the chooser is up
  // the grid is left out, but the overlay is still drawn if waiting is 1.
  if (!paused_) draw_song_grid(app);
  if (waiting == 1) {
    d.fill_rect({0, 0, 1280, 720}, Color{0, 0, 0, 191});
    TextStyle ts;
    ts.color = colors::white;
    ts.halign = HAlign::center;
    ts.valign = VAlign::middle;
    ts.wrap_width = 1000;
    d.text(aa, 640, 360, ts);
  }
}

// ---- ShareBack ------------------------------------------------------------

ShareBack::ShareBack(App& app) : Button(app, "btn_back", lay::kBack) {}

void ShareBack::released_on(int, const TouchPoint&) {
  // From the pick on, leaving this way is blocked, which keeps the screen from changing under an
  // open dialog.
  if (app.oneclick != 0 || !visible) return;
  app.goto_screen(screens::lab);
}

void ShareBack::draw() {
  state = app.lang == 2 ? 1 : 0;
  Button::draw();
}

// ---- Cancel_upload --------------------------------------------------------

Cancel_upload::Cancel_upload(App& app) : Button(app, "btn_cancel", lay::kCancel) {
  depth = 20;
  press_look = true;
}

// Stays hidden until prepare() shows it; released_on() tests visible as well, so a touch on the
// hidden button does nothing.
void Cancel_upload::create() {
  Button::create();
  visible = false;
}

void Cancel_upload::released_on(int, const TouchPoint&) {
  if (visible) app.goto_screen(screens::lab);
}

// ---- object198choosetasneef ----------------------------------------------

int object198choosetasneef::country_at(float x, float y) {
  // The first matching button wins. Countries start at 1, which leaves 0 free to mean none.
  for (int n = 1; n <= 9; ++n)
    if (lay::country(n).contains(x, y)) return n;
  return 0;
}

void object198choosetasneef::create() {
  depth = 100;
  picture_ = app.draw().load_picture("savetasneefcountry.png");
}

void object198choosetasneef::destroy() {
  if (picture_ != kNoPicture) app.draw().release_picture(picture_);
  picture_ = kNoPicture;
}

void object198choosetasneef::touch_pressed(int, const TouchPoint& p) {
  const int n = country_at(p.x, p.y);
  if (n == 0) return;
  // The owner is looked up before the chooser removes itself, and n is a local, so nothing after
  // the removal reads this object's members.
  PickMusic* owner = runtime().find<PickMusic>();
  runtime().remove_object(*this);
  if (owner) owner->country_chosen(n);
}

void object198choosetasneef::draw() { app.draw().picture(picture_, 0, 0); }

// ---- the screen -----------------------------------------------------------

ScreenDef pickshare_screen(App& app) {
  // The chooser isn't listed because PickMusic creates it when needed. The six pagers get the
  // indices 0 to 5.
  ScreenDef s{screens::pickshare, {}};
  s.objects.push_back([&app] { return std::make_unique<PickMusic>(app); });
  for (int i = 0; i < 6; ++i) s.objects.push_back([&app, i] { return std::make_unique<song_pager>(app, i); });
  s.objects.push_back([&app] { return std::make_unique<ShareBack>(app); });
  s.objects.push_back([&app] { return std::make_unique<Cancel_upload>(app); });
  return s;
}

}  // namespace mk
