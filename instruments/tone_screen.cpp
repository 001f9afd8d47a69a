/*
 * Runs the instrument picker. A press on an instrument button is handled twice, independently:
 * tone_draw stores the position when a quick slot is selected, and the tone_button chooses the
 * instrument and schedules its preview. The shared toneid remembers which sustained instrument was
 * chosen last, so that a lift fades the right loop. Leaving through tone_back silences the
 * previews before the main screen opens.
 */
#include "instruments/tone_screen.h"

#include "core/layout.h"
#include "core/settings.h"
#include "instruments/voices.h"
#include "performance/player.h"

namespace mk {

namespace ip = layout::instrument_picker;

namespace {

// Indexed by catalogue position, so the order has to follow the catalogue's rows. If kInstruments
// grew without a new entry here, the last kinds would be null pointers.
constexpr const char* kButtonKinds[kInstruments] = {
    "Piano_o",   "Gitar_o",   "Qanoon_o",    "Aud_o",    "Santoor_o", "Watariat_o", "Bouq_o",  "Nay_o",
    "Violin_o",  "Mijuiz_o",  "Klarnet_o",   "Accordion_o", "Rababa_o", "Mzmar_o",  "Toud_o"};

constexpr Color kLabelColour{246, 216, 138, 255};

// The instrument button under a point, -1 for none.
int button_at(const TouchPoint& p) {
  for (int b = 0; b < kInstruments; ++b)
    if (ip::button(b).contains(p.x, p.y)) return b;
  return -1;
}

}  // namespace

// ---- tone_draw ----

void tone_draw::create() {
  depth = -100;
  background_ = app.draw().load_picture("Tone_BG.png");
  slot_ = app.draw().sprite("tone_slot");
  selected_ = kNone;
  instrument_name_table(app, labels_);
}

void tone_draw::destroy() {
  // The background was loaded by this object and is given back here; resetting the id keeps a
  // second call from releasing it twice.
  if (background_ != kNoPicture) app.draw().release_picture(background_);
  background_ = kNoPicture;
}

void tone_draw::touch_pressed(int, const TouchPoint& p) {
  for (int i = 0; i < 4; ++i) {
    if (!ip::slot(i).contains(p.x, p.y)) continue;
    selected_ = selected_ == i ? kNone : i;
    // Slots are tested before the buttons, so a press on a slot never stores an instrument.
    return;
  }
  if (selected_ == kNone) return;
  const int b = button_at(p);
  if (b < 0) return;
  // The slot value has to change before the labels are rebuilt, because instrument_name_table
  // reads sel_tone.
  app.sel_tone[static_cast<size_t>(selected_)] = b;
  write_quick_slot(app, "tone", selected_, b);
  instrument_name_table(app, labels_);
  selected_ = kNone;
}

void tone_draw::draw() {
  Draw& d = app.draw();
  d.set_background(colors::black, background_);
  for (int i = 0; i < 4; ++i) {
    const Rect r = ip::slot(i);
    PictureStyle st;
    st.state = selected_ == i ? 1 : 0;
    d.picture(slot_, static_cast<float>(r.x), static_cast<float>(r.y), st);
    TextStyle ts;
    ts.scale = 0.9f;
    ts.color = kLabelColour;
    ts.halign = HAlign::center;
    ts.valign = VAlign::middle;
    d.text(labels_[static_cast<size_t>(i)], static_cast<float>(r.cx()), static_cast<float>(r.cy()), ts);
  }
}

// ---- tone_button ----

SoundId preview_sound(App& app, const Instrument& row) { return app.sound().sound(instrument_sound_name(row, 1)); }

// The row pointer is dereferenced without a test, so position must be within 0..14; tone_screen
// passes just those.
tone_button::tone_button(App& app, int position)
    : Button(app, "inst_" + std::to_string(position), ip::button(position)),
      row_(*instrument_at(position)) {}

const char* tone_button::kind() const { return kButtonKinds[row_.position]; }

void tone_button::pressed_on(int, const TouchPoint&) {
  select_instrument(app, row_.position, app.nagmteenflag == 1);
  // Only a looping preview needs ending by a lift, so a row that is not sustained leaves toneid as
  // it was.
  if (row_.sustained == 1) app.toneid = row_.position;
  if (app.playing == 0) set_timer(0, 1);
}

void tone_button::timer(int index) {
  if (index != 0) return;
  Sound& s = app.sound();
  const SoundId preview = preview_sound(app, row_);
  // The fade after a lift leaves the gain of this sound at 0, so it is put back to S_vol before
  // playing. Stopping first lets a repeated press start the sound from its beginning.
  s.stop(preview);
  s.set_gain(preview, app.S_vol, 0);
  s.play(preview, row_.sustained == 1);
}

// Each button gets every lift; the test against toneid lets only the last chosen sustained row
// act, and setting it to -1 makes that happen once.
void tone_button::touch_released(int, const TouchPoint&) {
  if (row_.sustained != 1 || app.playing != 0 || app.toneid != row_.position) return;
  Sound& s = app.sound();
  // Key 1 of both voice tables is faded, since the chosen row may have been loaded as either
  // voice.
  for (SoundId id : {app.InstroName[1], app.InstroName_[1]}) {
    if (id == kNoSound) continue;
    // The first call sets the level at once, the second runs from there to 0 over the release
    // time.
    s.set_gain(id, app.S_vol, 0);
    s.set_gain(id, 0, app.sadaa);
  }
  app.toneid = -1;
}

void tone_button::draw() {
  state = app.lang == 2 ? 1 : 0;
  Button::draw();
}

// ---- tone_back ----

tone_back::tone_back(App& app) : Button(app, "btn_back", ip::kBack) {}

void tone_back::released_on(int, const TouchPoint&) { set_timer(0, 1); }

void tone_back::timer(int index) {
  if (index != 0) return;
  // A button stops only its own row's preview before playing, so sounds of other rows may still be
  // ringing here.
  for (const Instrument& row : instrument_catalogue()) app.sound().stop(preview_sound(app, row));
  app.goto_screen(screens::main);
}

void tone_back::draw() {
  state = app.lang == 2 ? 1 : 0;
  Button::draw();
}

namespace {

// The background player, unless a full player is on the screen already: one
// player step per frame.
class tone_player : public play_background {
 public:
  using play_background::play_background;
  void step() override {
    if (!app.rt.find<play>()) play_background::step();
  }
};

}  // namespace

ScreenDef tone_screen(App& app) {
  ScreenDef s{screens::tone, {}};
  s.objects.push_back([&app] { return std::make_unique<tone_draw>(app); });
  for (int p = 0; p < kInstruments; ++p)
    s.objects.push_back([&app, p] { return std::make_unique<tone_button>(app, p); });
  s.objects.push_back([&app] { return std::make_unique<tone_back>(app); });
  s.objects.push_back([&app] { return std::make_unique<tone_player>(app); });
  return s;
}

}  // namespace mk
