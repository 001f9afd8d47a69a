/*
 * Writes a song file out without a window or audio device. The target's name decides the format,
 * and a WAV also needs the sound bank, which is rendered first; both steps report through a
 * ProgressLine.
 */
#include "apps/desktop/export_command.h"

#include <ostream>

#include "apps/desktop/desktop_sound.h"

namespace mk::desktop {

namespace fs = std::filesystem;

void ProgressLine::operator()(double fraction) {
  // Cut, not rounded: 0.567 shows as 56%.
  const int pct = static_cast<int>(fraction * 100);
  if (pct != shown_) out_ << "\r" << what_ << ": " << pct << "%" << std::flush;
  shown_ = pct;
}

void ProgressLine::end() {
  if (shown_ >= 0) out_ << "\n";
  // Back to -1, so a second end() prints nothing and the next 0% shows again.
  shown_ = -1;
}

ExportSettings desktop_export_settings(const fs::path& storage, const fs::path& cache, const fs::path& assets,
                                       int base_note) {
  ExportSettings s;
  // Keep the order of DesktopSound's folders, or an export could pick other samples than the app
  // plays.
  s.wav.sound_folders = {(storage / "sounds").string(), cache.string(), (assets / "sounds").string()};
  s.wav.app_files = assets;
  s.base_note = base_note;
  return s;
}

int run_export(const Options& o, const ExportSettings& settings, const fs::path& cache, std::ostream& out,
               std::ostream& err) {
  const fs::path song = o.export_song, target = o.export_out;
  if (export_format(target) == ExportFormat::none) {
    err << "maqamkeys: the export file must end in .wav, .mid or .midi (or .musicxml for sheet music): "
        << target.string() << "\n";
    return 1;
  }
  std::string error;
  if (export_format(target) == ExportFormat::wav) {
    // The instrument sounds come from the sound bank: render it when missing.
    ProgressLine bank(out, "rendering the sound bank");
    bool ok = DesktopSound::render_bank(cache, [&](double p) { bank(p); }, error);
    bank.end();
    if (!ok) err << "maqamkeys: the sound bank failed (" << error << "); missing sounds stay silent\n";
    // The export goes on without the bank, so the bank's failure must not linger in the later
    // message.
    error.clear();
  }
  ProgressLine progress(out, "exporting");
  bool ok = export_song(song, target, settings, error, [&](double p) { progress(p); });
  progress.end();
  if (!ok) {
    err << "maqamkeys: " << error << "; nothing was written\n";
    return 1;
  }
  out << "exported " << song.string() << " to " << target.string() << "\n";
  return 0;
}

}  // namespace mk::desktop
