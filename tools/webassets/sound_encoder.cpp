/*
 * Reads a whole WAV into memory as float samples with libsndfile, notes its rate, length and first
 * loop, and writes the same samples back out as Ogg Vorbis.
 */
#include "tools/webassets/sound_encoder.h"

#include <sndfile.h>

#include <vector>

namespace mk::webassets {

bool encode_sound(const std::string& wav, const std::string& ogg, double quality,
                  EncodedSound& out, std::string& error) {
  SF_INFO in_info{};
  SNDFILE* in = sf_open(wav.c_str(), SFM_READ, &in_info);
  if (!in) {
    error = wav + ": " + sf_strerror(nullptr);
    return false;
  }
  out.rate = in_info.samplerate;
  out.frames = in_info.frames;
  SF_INSTRUMENT inst{};
  // The loop is taken only when it is not empty and ends within the sound; otherwise both times
  // keep the values the caller passed in. Frames become seconds through the rate: frame 22050 at
  // 44100 Hz is 0.5.
  if (sf_command(in, SFC_GET_INSTRUMENT, &inst, sizeof inst) == SF_TRUE && inst.loop_count > 0 &&
      inst.loops[0].end > inst.loops[0].start &&
      inst.loops[0].end <= static_cast<unsigned>(in_info.frames)) {
    out.loop_start_s = static_cast<double>(inst.loops[0].start) / in_info.samplerate;
    out.loop_end_s = static_cast<double>(inst.loops[0].end) / in_info.samplerate;
  }
  std::vector<float> data(static_cast<size_t>(in_info.frames) * static_cast<size_t>(in_info.channels));
  const sf_count_t got = sf_readf_float(in, data.data(), in_info.frames);
  sf_close(in);
  if (got != in_info.frames) {
    error = wav + ": short read";
    return false;
  }

  SF_INFO out_info{};
  out_info.samplerate = in_info.samplerate;
  out_info.channels = in_info.channels;
  out_info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* o = sf_open(ogg.c_str(), SFM_WRITE, &out_info);
  if (!o) {
    error = ogg + ": " + sf_strerror(nullptr);
    return false;
  }
  // Vorbis quality on libsndfile's scale: 0 the smallest, 1 the best.
  double level = quality;
  // This must come before the first write, because libsndfile sets up the Vorbis encoder with the
  // quality known at that moment.
  sf_command(o, SFC_SET_VBR_ENCODING_QUALITY, &level, sizeof level);
  const bool ok = sf_writef_float(o, data.data(), got) == got;
  sf_close(o);
  if (!ok) error = ogg + ": write failed";
  return ok;
}

}  // namespace mk::webassets
