// Sung texts: the reply body split into lines and shaped for display.
#include <cstdint>

#include "fuzz/fuzz_app.h"
#include "text/arabic_shaping.h"
#include "voice/record_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mk::LetterTableCache cache;
  for (const std::string& line : mk::sung_text_lines(mk::fuzz::as_text(data, size), 2000, 4096))
    mk::adjust_arabic_text1(cache, std::string_view(line));
  return 0;
}
