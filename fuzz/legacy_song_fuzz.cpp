// Legacy songs: the older text layout read and converted directly.
#include <cstdint>

#include "fuzz/fuzz_app.h"
#include "storage/song_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& f = mk::fuzz::fuzz_app();
  f.storage().write_text("fuzzlegacy.ini", mk::fuzz::as_text(data, size));
  mk::load_legacy(*f.app, "fuzzlegacy.ini");
  f.host->frames(1);
  return 0;
}
