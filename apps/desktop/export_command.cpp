#include "apps/desktop/export_command.h"

#include <ostream>

#include "apps/desktop/desktop_sound.h"

namespace mk::desktop {

namespace fs = std::filesystem;

ExportSettings desktop_export_settings(const fs::path& storage, const fs::path& cache, const fs::path& assets,
                                       int base_note) {
  ExportSettings s;
  s.wav.sound_folders = {(storage / "sounds").string(), cache.string(), (assets / "sounds").string()};
  s.wav.app_files = assets;
  s.base_note = base_note;
  return s;
}

int run_export(const Options& o, const ExportSettings& settings, const fs::path& cache, std::ostream& out,
               std::ostream& err) {
  const fs::path song = o.export_song, target = o.export_out;
  if (export_format(target) == ExportFormat::none) {
    err << "maqamkeys: the export file must end in .wav, .mid or .midi: " << target.string() << "\n";
    return 1;
  }
  std::string error;
  if (export_format(target) == ExportFormat::wav) {
    int shown = -1;
    // The instrument sounds come from the sound bank: render it when missing.
    bool ok = DesktopSound::render_bank(cache, [&](double p) {
      int pct = static_cast<int>(p * 100);
      if (pct != shown) out << "\rrendering the sound bank: " << pct << "%" << std::flush;
      shown = pct;
    }, error);
    if (shown >= 0) out << "\n";
    if (!ok) err << "maqamkeys: the sound bank failed (" << error << "); missing sounds stay silent\n";
    error.clear();
  }
  int shown = -1;
  bool ok = export_song(song, target, settings, error, [&](double p) {
    int pct = static_cast<int>(p * 100);
    if (pct != shown) out << "\rexporting: " << pct << "%" << std::flush;
    shown = pct;
  });
  if (shown >= 0) out << "\n";
  if (!ok) {
    err << "maqamkeys: " << error << "; nothing was written\n";
    return 1;
  }
  out << "exported " << song.string() << " to " << target.string() << "\n";
  return 0;
}

}  // namespace mk::desktop
