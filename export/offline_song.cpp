#include "export/offline_song.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <system_error>

#include "instruments/voices.h"
#include "performance/grid.h"
#include "platform/ini.h"
#include "storage/song_file.h"

namespace mk {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSongCopy = "song.ini";

fs::path fresh_folder() {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / ("maqamkeys-export-" + std::to_string(rd()) + std::to_string(rd()));
  std::error_code ec;
  fs::create_directories(p, ec);
  return p;
}

}  // namespace

OfflineSong::OfflineSong(const fs::path& app_files, Sound* sound, Clock* clock) : temp_(fresh_folder()) {
  host_ = std::make_unique<headless::HeadlessHost>(temp_, app_files);
  headless::HeadlessHost& h = *host_;
  // A null sound or clock falls back to the host's own; a given one stays the caller's and is not
  // freed here.
  platform_ = std::make_unique<Platform>(Platform{h.input, h.draw, sound ? *sound : h.sound,
                                                  clock ? *clock : h.clock, h.storage, h.net, h.dialogs,
                                                  h.device, h.recorder, h.share, {}, {}});
  runtime_ = std::make_unique<Runtime>(*platform_);
  app_ = std::make_unique<App>(*platform_, *runtime_);
}

OfflineSong::~OfflineSong() {
  // Torn down in reverse order of construction, since each object was built from the ones before
  // it; the folder goes last, once nothing uses it.
  app_.reset();
  runtime_.reset();
  platform_.reset();
  host_.reset();
  std::error_code ec;
  fs::remove_all(temp_, ec);
}

bool OfflineSong::open(const fs::path& song, std::string& error) {
  std::error_code ec;
  if (!fs::exists(song, ec)) {
    error = "no song file " + song.string();
    return false;
  }
  if (!fs::is_regular_file(song, ec)) {
    error = song.string() + " is not a song file";
    return false;
  }
  auto size = fs::file_size(song, ec);
  if (ec || size > kMaxExportSongBytes) {
    error = ec ? "cannot read " + song.string()
               : song.string() + " is too large for a song (over " +
                     std::to_string(kMaxExportSongBytes >> 20) + " MiB)";
    return false;
  }
  // A private copy: the readers take storage paths, and nothing of the
  // user's folder is touched.
  auto bytes = read_file(song);
  if (!bytes) {
    error = "cannot read " + song.string();
    return false;
  }
  if (!app_->storage().write_text(kSongCopy, *bytes)) {
    error = "cannot copy " + song.string() + " for the export";
    return false;
  }
  // The song's list name: the title of a song of the older layout, which
  // stores none of its own.
  app_->select = song.stem().string();
  // Start-up's instrument, so that a song without one plays the Piano.
  app_->snd = "Piano";
  give_intrument(*app_);
  bool current;
  {
    IniFile f(app_->storage(), kSongCopy);
    current = f.has_section("Piano_2.0");
  }
  if (current) {
    // The reader keeps the length it had for a value that is no number
    // ("inf", "nan", 1e999); the export says so instead of guessing.
    std::string length;
    {
      IniFile f(app_->storage(), kSongCopy);
      length = f.read_string("Prefs", "Music Time", "");
    }
    if (!length.empty() && !parse_number(length)) {
      error = song.string() + ": its length \"Music Time=" + length + "\" is not a number of seconds";
      return false;
    }
    LoadNew1(*app_, kSongCopy);
  } else {
    load_legacy(*app_, kSongCopy);
  }

  // The player ends the performance at its length: later events never play.
  events_ = grid_events(*app_, length_ms());
  if (std::none_of(events_.begin(), events_.end(), [](const GridEvent& e) { return e.press; })) {
    error = song.string() + " holds no notes";
    return false;
  }
  end_ms_ = sounds_to_the_end() ? length_ms() : std::max(0.0, events_.back().time_ms);
  return true;
}

bool OfflineSong::sounds_to_the_end() const {
  const App& a = *app_;
  if (a.ekaaa != -1 && a.stekaaa > 0 && a.stekaaa <= length_ms()) return true;
  const bool loops = a.ToneRepeat == 1 || (!a.nagmteen.empty() && a.ToneRepeat_ == 1);
  if (!loops) return false;
  for (const SongNote& n : notes())
    if (!n.released) return true;
  return false;
}

double OfflineSong::length_ms() const { return std::max(0.0, app_->music_time * 1000); }

std::vector<SongNote> OfflineSong::notes() const {
  std::vector<SongNote> out;
  std::array<int, kKeys> open;
  open.fill(-1);
  for (const GridEvent& e : events_) {
    int& o = open[static_cast<size_t>(e.key)];
    if (e.press) {
      SongNote n;
      n.key = e.key;
      n.start_ms = e.time_ms;
      n.end_ms = std::min(length_ms(), kMaxExportMs);
      n.released = false;
      out.push_back(n);
      o = static_cast<int>(out.size()) - 1;
    } else if (o >= 0) {
      out[static_cast<size_t>(o)].end_ms = e.time_ms;
      out[static_cast<size_t>(o)].released = true;
      o = -1;
    }
  }
  return out;
}

}  // namespace mk
