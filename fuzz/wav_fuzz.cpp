// Sound files (a user's own key sounds, voice takes), read and converted to
// the output rate.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>

#include "fuzz/fuzz_app.h"
#include "audio/sample_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file = mk::fuzz::scratch_folder() / "in.wav";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  mk::Sample s;
  std::string error;
  // A short cap keeps each run quick; the checks are the same.
  mk::load_sample_file(file.string(), 48000, &s, &error, 2.0);
  // As the engine reads it: at the file's own width.
  mk::load_sample_file(file.string(), 48000, &s, &error, 2.0, mk::SampleWidth::source);
  return 0;
}
