// Song export from the command line and the song list: the format by the
// output's extension (.wav, or .mid / .midi), a clear message for every
// refusal, nothing written then.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/export_service.h"
#include "export/wav_export.h"

namespace mk {

struct ExportSettings {
  WavExportSettings wav;
  int base_note = 48;  // the MIDI note of key C1
};

enum class ExportFormat { none, wav, midi, musicxml };
ExportFormat export_format(const std::filesystem::path& out);

// Exports `song` into `out`; false with a message in `error`.
bool export_song(const std::filesystem::path& song, const std::filesystem::path& out,
                 const ExportSettings& settings, std::string& error,
                 const std::function<void(double)>& progress = {});

// The export job of the desktop app: WAV, MIDI and MusicXML into `folder`,
// on a thread of its own.
class BackgroundExport : public ExportService {
 public:
  BackgroundExport(ExportSettings settings, std::filesystem::path folder);
  ~BackgroundExport() override;

  bool start(const std::string& song, const std::string& name) override;
  bool busy() const override { return busy_.load(); }
  double progress() const override { return progress_.load(); }
  ExportResult take_result() override;

  // Waits for a running job (tests, quitting).
  void wait();

 private:
  ExportSettings settings_;
  std::filesystem::path folder_;
  std::thread worker_;
  std::atomic<bool> busy_{false};
  std::atomic<double> progress_{0};
  std::mutex mutex_;
  ExportResult result_;
};

}  // namespace mk
