// The desktop settings file (deployment settings, the access value) and the
// app's own settings file "quvi2.ini" read at start-up.
#include <cstdint>
#include <fstream>

#include "apps/desktop/settings_file.h"
#include "fuzz/fuzz_app.h"
#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mk;
  static const std::filesystem::path file = fuzz::scratch_folder() / "settings.ini";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Deployment d;
  desktop::read_settings(file, d);
  IniDocument doc = IniDocument::parse(fuzz::as_text(data, size));
  doc.read_real("quvi", "ver", 0);
  return 0;
}
