// Song files: the current format and, for a file without its section, the
// older layout, both through the app's song loader.
#include <cstdint>

#include "fuzz/fuzz_app.h"
#include "storage/song_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& f = mk::fuzz::fuzz_app();
  f.storage().write_text("fuzzsong.ini", mk::fuzz::as_text(data, size));
  mk::LoadNew1(*f.app, "fuzzsong.ini");
  f.host->frames(1);
  return 0;
}
