/*
 * Joins the MIDI backend to the app. Settings come from the file first and the command line
 * second; the constructor opens the backend with them, and attach builds the key reader and, when
 * asked for, the note sender around one app. After that update moves messages once a frame, and
 * take_now does the incoming half between frames. Both do nothing while no app is attached.
 */
#include "apps/desktop/desktop_midi.h"

#include <algorithm>

#include "core/app.h"
#include "midi/midi_keys.h"
#include "midi/mpe_out.h"
#include "platform/ini.h"
#include "platform/midi/rtmidi_midi.h"
#include "platform/storage.h"

namespace mk::desktop {

MidiSettings midi_settings(const std::filesystem::path& file, const Options& o) {
  MidiSettings s;
  if (auto text = read_file(file)) {
    IniDocument doc = IniDocument::parse(*text);
    double base = doc.read_real("midi", "base", s.base);
    // A base out of range is ignored and the default stays; a fraction is cut off, so 50.7 becomes
    // 50.
    if (base >= 0 && base <= kMaxMidiBase) s.base = static_cast<int>(base);
    std::string out = doc.read_string("midi", "out", "");
    s.out = out == "1" || out == "on" || out == "true" || out == "yes";
    std::string api = doc.read_string("midi", "api", "");
    if (api == "alsa" || api == "jack") s.api = api;
  }
  if (o.midi_base) s.base = *o.midi_base;
  // The option can only switch output on; it cannot overrule an "on" in the file.
  if (o.midi_out) s.out = true;
  if (!o.midi_api.empty()) s.api = o.midi_api;
  return s;
}

DesktopMidi::DesktopMidi(const MidiSettings& settings, const Clock& clock) : settings_(settings) {
  RtMidiSettings rs;
  rs.api = settings.api == "alsa" ? MidiApi::alsa : settings.api == "jack" ? MidiApi::jack : MidiApi::automatic;
  rs.output = settings.out;
  backend_ = std::make_unique<RtMidiBackend>(rs, clock);
}

DesktopMidi::~DesktopMidi() { detach(); }

void DesktopMidi::attach(App& app) {
  app_ = &app;
  keys_ = std::make_unique<MidiKeys>(app, settings_.base);
  if (settings_.out) {
    out_ = std::make_unique<MpeOut>(*backend_, settings_.base);
    app.note_out = out_.get();
    zone_started_ = false;
  }
}

void DesktopMidi::detach() {
  // The app's pointer goes before the sender it points to, and only if it is still ours. A second
  // call, such as the destructor's after an explicit detach, finds nothing left to do.
  if (app_ && app_->note_out == out_.get()) app_->note_out = nullptr;
  if (out_) out_->all_off();
  out_.reset();
  keys_.reset();
  app_ = nullptr;
}

void DesktopMidi::update() {
  if (!app_) return;
  if (keys_) {
    keys_->before_frame();
    keys_->take(*backend_);
  }
  if (out_) {
    // The zone is set up once the port is there (it may come later).
    if (!zone_started_ && backend_->output_open()) {
      out_->start();
      zone_started_ = true;
    }
    // Runs after the incoming messages are taken, so it sees the app with them applied.
    out_->update(*app_);
  }
}

void DesktopMidi::take_now() {
  if (app_ && keys_) keys_->take(*backend_);
}

void DesktopMidi::on_arrival(std::function<void()> wake) { backend_->set_on_arrival(std::move(wake)); }

std::string DesktopMidi::description() const {
  if (!backend_->ok()) return backend_->error();
  std::string d = "MIDI in from every port, key C1 on note " + std::to_string(settings_.base);
  auto in = backend_->inputs();
  if (!in.empty()) {
    d += " (";
    for (size_t i = 0; i < in.size(); ++i) d += (i ? ", " : "") + in[i];
    d += ")";
  }
  d += settings_.out ? (backend_->output_open() ? "; MIDI out on port \"out\"" : "; MIDI out failed to open")
                     : "; MIDI out off";
  return d;
}

}  // namespace mk::desktop
