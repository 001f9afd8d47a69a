/*
 * Joins MIDI ports to the app: messages from the backend go through MidiKeys into the app, and the
 * app's notes go out through MpeOut. attach() builds both sides, update() serves them once a frame
 * and take_now() serves the input alone between frames. With output on, RegisterFinder reads
 * sample files on its own thread and hands results over through a mutex-guarded list that update()
 * empties. The backend lives as long as the object, while the rest comes and goes with attach()
 * and detach().
 */
#include "apps/desktop/desktop_midi.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/app.h"
#include "export/midi_export.h"
#include "instruments/catalogue.h"
#include "midi/midi_keys.h"
#include "midi/mpe_out.h"
#include "platform/ini.h"
#include "platform/midi/rtmidi_midi.h"
#include "platform/storage.h"

namespace mk::desktop {

namespace {

// How soon sound sets whose files were missing are looked for again: the
// sound bank renders in seconds on the first start; a bank that never comes
// is looked for ever more rarely.
constexpr auto kFirstRetry = std::chrono::seconds(2);
// The waits double up to this cap: 2, 4, 8, 16, 32, then 60 seconds.
constexpr auto kLastRetry = std::chrono::seconds(60);

}  // namespace

MidiSettings midi_settings(const std::filesystem::path& file, const Options& o) {
  MidiSettings s;
  if (auto text = read_file(file)) {
    IniDocument doc = IniDocument::parse(*text);
    // The base is read as a real and cut to a whole note, so 48.7 gives 48; a value out of range
    // leaves the default.
    double base = doc.read_real("midi", "base", s.base);
    if (base >= 0 && base <= kMaxMidiBase) s.base = static_cast<int>(base);
    std::string out = doc.read_string("midi", "out", "");
    // Just these four spellings turn output on; another text, such as "On", leaves it off.
    s.out = out == "1" || out == "on" || out == "true" || out == "yes";
    std::string api = doc.read_string("midi", "api", "");
    if (api == "alsa" || api == "jack") s.api = api;
  }
  if (o.midi_base) s.base = *o.midi_base;
  // The option can turn output on, but not off when the file has it on.
  if (o.midi_out) s.out = true;
  if (!o.midi_api.empty()) s.api = o.midi_api;
  return s;
}

// The register of every instrument from its sample files (375 headers),
// read on a thread of its own; the frame loop takes what was found.
class DesktopMidi::RegisterFinder {
 public:
  explicit RegisterFinder(std::vector<std::string> folders) : folders_(std::move(folders)) {
    thread_ = std::thread([this] { run(); });
  }
  ~RegisterFinder() {
    {
      // Set under the mutex, so the thread cannot miss it between testing quit_ and going to
      // sleep. A pass over the files in progress is finished before join() returns.
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  // The sets found since the last call: prefix and the note of C1.
  std::vector<std::pair<std::string, int>> take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(found_, {});
  }

 private:
  void run() {
    std::vector<std::string> missing;
    for (const Instrument& row : instrument_catalogue()) missing.push_back(row.prefix);
    auto retry = std::chrono::duration_cast<std::chrono::milliseconds>(kFirstRetry);
    while (true) {
      KeySoundFiles files(folders_);  // afresh: files may have come
      for (auto it = missing.begin(); it != missing.end();) {
        // Files are read without the mutex, so take() on the frame loop does not wait for the
        // disk. A negative result keeps the prefix for the next round.
        const int c1 = SoundingNotes::c1_of(*it, files.unity());
        if (c1 < 0) {
          ++it;
          continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        found_.emplace_back(*it, c1);
        it = missing.erase(it);
      }
      std::unique_lock<std::mutex> lock(mutex_);
      // Ends when nothing is missing or quit_ is set; a timeout returns false and leads to another
      // pass.
      if (missing.empty() || wake_.wait_for(lock, retry, [this] { return quit_; })) return;
      retry = std::min(retry * 2, std::chrono::duration_cast<std::chrono::milliseconds>(kLastRetry));
    }
  }

  std::vector<std::string> folders_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  std::vector<std::pair<std::string, int>> found_;
  std::thread thread_;
};

DesktopMidi::DesktopMidi(const MidiSettings& settings, const Clock& clock, std::vector<std::string> sound_folders)
    : settings_(settings), sound_folders_(std::move(sound_folders)) {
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
    // A new MpeOut has set up no zone yet, so the next update() with an open port does it.
    zone_started_ = false;
    if (!sound_folders_.empty() && !registers_) registers_ = std::make_unique<RegisterFinder>(sound_folders_);
  }
}

void DesktopMidi::detach() {
  // The app's pointer goes first, so it is not left on a destroyed MpeOut, and a hook set by
  // someone else stays. A second call finds nothing to do, which lets the destructor call this
  // again.
  if (app_ && app_->note_out == out_.get()) app_->note_out = nullptr;
  if (out_) out_->all_off();
  out_.reset();
  keys_.reset();
  registers_.reset();
  app_ = nullptr;
}

void DesktopMidi::update() {
  if (!app_) return;
  const long changes = backend_->changes();
  // seen_changes_ starts at -1, so a count of 0 is logged too on the first frame.
  if (changes != seen_changes_) {
    seen_changes_ = changes;
    if (log) log(description());
  }
  if (keys_) {
    keys_->before_frame();
    keys_->take(*backend_);
  }
  if (out_) {
    if (registers_)
      for (const auto& [prefix, c1] : registers_->take()) out_->notes().set_c1(prefix, c1);
    // The zone is set up whenever a port is there (it may come later, or
    // come again with a new MIDI system); the notes of a port gone are over.
    const bool open = backend_->output_open();
    if (!zone_started_ && open) {
      out_->start();
      zone_started_ = true;
    } else if (zone_started_ && !open) {
      out_->all_off();
      zone_started_ = false;
    }
    out_->update(*app_);
  }
}

const SoundingNotes* DesktopMidi::sounding_notes() const { return out_ ? &out_->notes() : nullptr; }

// Skips before_frame(), which belongs to the frame's own step in update().
void DesktopMidi::take_now() {
  if (app_ && keys_) keys_->take(*backend_);
}

void DesktopMidi::on_arrival(std::function<void()> wake) { backend_->set_on_arrival(std::move(wake)); }

std::string DesktopMidi::description() const {
  switch (backend_->state()) {
    case RtMidiBackend::State::opening:
      return "MIDI: looking for the ALSA sequencer or a JACK server";
    case RtMidiBackend::State::off:
      return backend_->error() + " (looked for again while the app runs)";
    case RtMidiBackend::State::open:
      break;
  }
  std::string d = std::string("MIDI on ") + (backend_->api() == MidiApi::jack ? "JACK" : "the ALSA sequencer") +
                  ": in from every port, key C1 on note " + std::to_string(settings_.base);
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
