/*
 * Chooses an exporter from the output's extension and runs it, either directly or as a background
 * job that writes three formats of one song. The job calls the same dispatcher once per format on
 * a worker thread and leaves its outcome in a mutex-guarded result. An atomic flag is raised
 * before the worker starts and lowered after the result is stored, so a job seen as finished has
 * its outcome ready.
 */
#include "export/song_export.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "export/midi_export.h"
#include "export/musicxml_export.h"

namespace mk {

namespace fs = std::filesystem;

// The last extension counts, in lower case: "Song.MIDI" gives midi, "a.mid.wav" gives wav, and a
// file named just ".wav" has no extension, so it gives none.
ExportFormat export_format(const fs::path& out) {
  std::string ext = out.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".wav") return ExportFormat::wav;
  if (ext == ".mid" || ext == ".midi") return ExportFormat::midi;
  if (ext == ".musicxml" || ext == ".xml") return ExportFormat::musicxml;
  return ExportFormat::none;
}

bool export_song(const fs::path& song, const fs::path& out, const ExportSettings& settings,
                 std::string& error, const std::function<void(double)>& progress) {
  switch (export_format(out)) {
    case ExportFormat::wav:
      return export_wav(song, out, settings.wav, error, progress);
    case ExportFormat::midi: {
      bool ok = export_midi(song, out, settings.wav.app_files, settings.base_note, error, settings.wav.sound_folders);
      if (ok && progress) progress(1.0);
      return ok;
    }
    case ExportFormat::musicxml: {
      bool ok = export_musicxml(song, out, settings.wav.app_files, error);
      if (ok && progress) progress(1.0);
      return ok;
    }
    case ExportFormat::none:
      break;
  }
  error = "the export file must end in .wav, .mid or .midi (or .musicxml for sheet music): " + out.string();
  return false;
}

BackgroundExport::BackgroundExport(ExportSettings settings, fs::path folder)
    : settings_(std::move(settings)), folder_(std::move(folder)) {}

// The worker uses members through `this`, so it has to end before they are destroyed.
BackgroundExport::~BackgroundExport() { wait(); }

void BackgroundExport::wait() {
  if (worker_.joinable()) worker_.join();
}

bool BackgroundExport::start(const std::string& song, const std::string& name) {
  if (busy_.load()) return false;
  // A finished worker stays joinable until joined, and assigning over a joinable std::thread
  // terminates the program.
  wait();
  busy_ = true;
  progress_ = 0;
  worker_ = std::thread([this, song, name] {
    ExportResult result;
    result.done = true;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const fs::path wav = folder_ / (name + ".wav"), mid = folder_ / (name + ".mid");
    const fs::path xml = folder_ / (name + ".musicxml");
    std::string error;
    // The first failure ends the chain: a failed WAV leaves the finished .mid in the folder, but
    // the result then carries the error and no paths.
    if (ec) {
      result.error = "cannot make the folder " + folder_.string();
    } else if (!export_song(song, mid, settings_, error)) {
      result.error = error;
    } else if (!export_song(song, wav, settings_, error, [this](double p) { progress_ = p; })) {
      result.error = error;
    } else if (!export_song(song, xml, settings_, error)) {
      result.error = error;
    } else {
      result.ok = true;
      result.wav = wav.string();
      result.midi = mid.string();
      result.musicxml = xml.string();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      result_ = std::move(result);
    }
    progress_ = 1;
    busy_ = false;
  });
  return true;
}

ExportResult BackgroundExport::take_result() {
  if (busy_.load()) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  // Leaves an empty result behind, so an outcome is handed out once.
  return std::exchange(result_, ExportResult{});
}

}  // namespace mk
