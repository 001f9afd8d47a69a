// Zip archives (the downloaded collection): unpacked into a storage folder;
// nothing may appear outside it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "fuzz/fuzz_app.h"
#include "platform/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path root = mk::fuzz::scratch_folder() / "zip";
  static mk::Storage storage(root / "storage", root / "files");
  storage.write_text("in.zip", mk::fuzz::as_text(data, size));
  mk::ZipLimits small;  // small limits, so that the fuzzer meets them
  small.max_entries = 64;
  small.max_entry_bytes = 1 << 20;
  small.max_total_bytes = 4 << 20;
  small.ratio_floor = 64 << 10;
  std::string error;
  mk::extract_zip(storage, "in.zip", "out", &error, small);
  for (const auto& e : fs::directory_iterator(root))
    if (e.path().filename() != "storage") std::abort();  // something left storage
  storage.remove_folder("out");
  return 0;
}
