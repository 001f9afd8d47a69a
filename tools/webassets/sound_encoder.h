// One sound of the bank for the browser: a WAV file (with its loop region
// in the instrument chunk) written as Ogg Vorbis, which every browser
// decodes sample-exact, and the facts the page needs to loop it.
#pragma once

#include <string>

namespace mk::webassets {

struct EncodedSound {
  int rate = 0;
  long long frames = 0;
  double loop_start_s = 0, loop_end_s = 0;  // 0 and 0: the whole sound loops
};

// Encodes `wav` into `ogg` at Vorbis quality 0..1; false with `error` set
// when the file cannot be read or written.
bool encode_sound(const std::string& wav, const std::string& ogg, double quality,
                  EncodedSound& out, std::string& error);

}  // namespace mk::webassets
