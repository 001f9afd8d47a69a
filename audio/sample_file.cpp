/*
 * Reads sound files into samples at an asked-for rate and writes samples as 16-bit WAV. Loading
 * checks the header, reads the frames in pieces, takes over the first loop and converts the rate
 * last, so that the loop points are scaled along with the audio. Saving fills a temporary file
 * completely before renaming it. No state is kept between calls.
 */
#include "audio/sample_file.h"

#include <fcntl.h>
#include <samplerate.h>
#include <unistd.h>
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include "platform/storage.h"

namespace mk {

namespace {

void set_error(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string too_long(const std::string& path, double max_seconds) {
  return path + ": longer than " + std::to_string(static_cast<long>(max_seconds)) + " s";
}

// The rate is checked first because the length limit is counted at the file's own rate: 60 s at
// 48000 Hz allows 2880000 frames, one more is refused.
bool fits_limits(const std::string& path, const SF_INFO& info, double max_seconds, std::string* error) {
  if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate) {
    set_error(error, path + ": sample rate " + std::to_string(info.samplerate) + " Hz is outside " +
                         std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz");
    return false;
  }
  if (info.channels < 1 || info.channels > kMaxSampleChannels) {
    set_error(error, path + ": " + std::to_string(info.channels) + " channels (1 or 2 are read)");
    return false;
  }
  if (info.frames > static_cast<sf_count_t>(max_seconds * info.samplerate)) {
    set_error(error, too_long(path, max_seconds));
    return false;
  }
  return true;
}

}  // namespace

// Reads no frames, so a file accepted here can still fail in load_sample_file when its data runs
// longer than its header declares.
bool probe_sample_file(const std::string& path, double max_seconds, std::string* error) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    set_error(error, path + ": " + sf_strerror(nullptr));
    return false;
  }
  const bool ok = fits_limits(path, info, max_seconds, error);
  sf_close(f);
  return ok;
}

bool read_sample_file_info(const std::string& path, SampleFileInfo* out) {
  if (!out) return false;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return false;
  *out = SampleFileInfo{};
  if (info.samplerate > 0) out->seconds = static_cast<double>(info.frames) / info.samplerate;
  SF_INSTRUMENT inst{};
  if (sf_command(f, SFC_GET_INSTRUMENT, &inst, sizeof inst) == SF_TRUE) {
    // A plain char may be signed; through unsigned char a stored -1 becomes 255, which the range
    // check drops, leaving the -1 for none.
    const int note = static_cast<unsigned char>(inst.basenote);
    if (note <= 127) out->unity_note = note;
  }
  sf_close(f);
  return true;
}

namespace {

// Rate conversion of float frames; false when libsamplerate refuses.
bool convert_floats(std::vector<float>& data, int channels, double ratio) {
  const int64_t in_frames = static_cast<int64_t>(data.size()) / channels;
  // Rounding up and 16 spare frames leave room for a slightly longer result: 1000 frames at ratio
  // 2 get room for 2016.
  int64_t out_frames = static_cast<int64_t>(std::ceil(in_frames * ratio)) + 16;
  std::vector<float> out(static_cast<size_t>(out_frames * channels));
  SRC_DATA src{};
  src.data_in = data.data();
  src.input_frames = static_cast<long>(in_frames);
  src.data_out = out.data();
  src.output_frames = static_cast<long>(out_frames);
  src.src_ratio = ratio;
  if (src_simple(&src, SRC_SINC_BEST_QUALITY, channels) != 0) return false;
  out.resize(static_cast<size_t>(src.output_frames_gen) * channels);
  data = std::move(out);
  return true;
}

}  // namespace

// Replaces the audio before the loop points, since the loop end is clamped to the new frame count.
void convert_rate(Sample* sample, int from_rate, int to_rate) {
  if (!sample || from_rate <= 0 || to_rate <= 0 || from_rate == to_rate) return;
  if (sample->frames() == 0) return;
  double ratio = static_cast<double>(to_rate) / from_rate;
  if (sample->is_pcm16()) {
    std::vector<float> f(sample->pcm16.size());
    // 16384 becomes 0.5 here and 16384 again below. The filter can overshoot, and 1.0 would come
    // back as 32768, hence the clamp to 32767.
    for (size_t i = 0; i < f.size(); ++i) f[i] = sample->pcm16[i] * (1.0f / 32768);
    if (!convert_floats(f, sample->channels, ratio)) return;
    std::vector<int16_t> back(f.size());
    for (size_t i = 0; i < f.size(); ++i)
      back[i] = static_cast<int16_t>(std::clamp(std::lround(f[i] * 32768.0f), -32768L, 32767L));
    sample->pcm16 = std::move(back);
  } else if (!convert_floats(sample->data, sample->channels, ratio)) {
    return;
  }
  // A loop end of 0 or below marks no region, so it is normalized to 0 and 0 instead of being
  // scaled; a region from 100 to 1000 becomes 200 to 2000 when the rate doubles.
  bool whole_loop = sample->loop_end <= 0;
  int64_t ls = sample->loop_start, le = sample->loop_end;
  if (!whole_loop) {
    sample->loop_start = std::llround(ls * ratio);
    sample->loop_end = std::llround(le * ratio);
    if (sample->loop_end > sample->frames()) sample->loop_end = sample->frames();
  } else {
    sample->loop_start = 0;
    sample->loop_end = 0;
  }
}

namespace {

// Formats whose values fit 16 bits: read as 16-bit values, nothing is lost.
bool sixteen_bits_or_less(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
      return true;
    default:
      return false;
  }
}

// Overloads picked by the buffer type let read_all serve both widths; n and the result count
// frames, not single values.
sf_count_t read_frames(SNDFILE* f, float* out, sf_count_t n) { return sf_readf_float(f, out, n); }
sf_count_t read_frames(SNDFILE* f, int16_t* out, sf_count_t n) { return sf_readf_short(f, out, n); }

// Reads the whole file in pieces into `data`; false when it holds more than
// `max_frames`.
template <typename T>
bool read_all(SNDFILE* f, int channels, sf_count_t declared, sf_count_t max_frames,
              std::vector<T>& data) {
  constexpr sf_count_t kChunkFrames = 16384;
  // The declared length is a hint for the allocation only, within the cap.
  data.reserve(static_cast<size_t>(std::clamp<sf_count_t>(declared, 0, max_frames) * channels));
  std::vector<T> chunk(static_cast<size_t>(kChunkFrames * channels));
  sf_count_t got = 0;
  while (true) {
    sf_count_t n = read_frames(f, chunk.data(), kChunkFrames);
    if (n <= 0) break;
    got += n;
    // Tested before the piece is appended, so data stays within the cap whatever length the header
    // declares.
    if (got > max_frames) return false;
    data.insert(data.end(), chunk.begin(), chunk.begin() + n * channels);
  }
  data.shrink_to_fit();
  if constexpr (std::is_floating_point_v<T>) {
    // A float file may hold values that are no numbers; one would silence
    // everything mixed with it.
    for (T& x : data)
      if (!std::isfinite(x)) x = 0;
  }
  return true;
}

}  // namespace

// Builds a local sample and moves it to `out` at the very end, so a failed load leaves the
// caller's sample as it was.
bool load_sample_file(const std::string& path, int rate, Sample* out, std::string* error,
                      double max_seconds, SampleWidth width) {
  if (!out) return false;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    set_error(error, path + ": " + sf_strerror(nullptr));
    return false;
  }
  if (!fits_limits(path, info, max_seconds, error)) {
    sf_close(f);
    return false;
  }
  const auto max_frames = static_cast<sf_count_t>(max_seconds * info.samplerate);
  Sample s;
  s.channels = info.channels;
  // Fills one of the two vectors and leaves the other empty; with float32 even a 16-bit file goes
  // into the floats.
  const bool whole = width == SampleWidth::source && sixteen_bits_or_less(info.format)
                         ? read_all(f, info.channels, info.frames, max_frames, s.pcm16)
                         : read_all(f, info.channels, info.frames, max_frames, s.data);
  if (!whole) {
    sf_close(f);
    set_error(error, too_long(path, max_seconds));
    return false;
  }
  const sf_count_t got = s.frames();
  SF_INSTRUMENT inst{};
  // The loop must be checked against the frames really read: one ending at 5000 in a file that
  // delivers 4000 is dropped. It runs before the file is closed and before the rate changes, as
  // the points count the file's own frames.
  if (sf_command(f, SFC_GET_INSTRUMENT, &inst, sizeof inst) == SF_TRUE &&
      inst.loop_count > 0 && inst.loops[0].end > inst.loops[0].start &&
      inst.loops[0].end <= static_cast<uint32_t>(got)) {
    s.loop_start = inst.loops[0].start;
    s.loop_end = inst.loops[0].end;
  }
  sf_close(f);
  if (s.frames() == 0) {
    set_error(error, path + ": no audio");
    return false;
  }
  convert_rate(&s, info.samplerate, rate);
  *out = std::move(s);
  return true;
}

// Data is synced before the rename, so an interrupted save leaves any earlier file at `path` in
// place. Once the temporary file exists, each failure removes it.
bool save_sample_file(const std::string& path, const Sample& sample, int rate,
                      std::string* error) {
  if (sample.channels < 1 || sample.channels > 2 || rate <= 0) {
    set_error(error, path + ": bad sample");
    return false;
  }
  std::string tmp = temp_path_for(path).string();
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = sample.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // A new file of an unpredictable name that follows no link planted there.
  int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    set_error(error, tmp + ": " + std::strerror(errno));
    return false;
  }
  // The last argument 0 keeps the descriptor with this function: sf_close leaves it open for
  // fsync, and the failure branch closes it itself.
  SNDFILE* f = sf_open_fd(fd, SFM_WRITE, &info, 0);
  if (!f) {
    ::close(fd);
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    set_error(error, tmp + ": " + sf_strerror(nullptr));
    return false;
  }
  // Round to nearest, clip at full scale.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  if (sample.loop_end > 0) {
    SF_INSTRUMENT inst{};
    inst.gain = 1;
    inst.basenote = 60;
    inst.velocity_hi = 127;
    inst.key_hi = 127;
    inst.loop_count = 1;
    inst.loops[0].mode = SF_LOOP_FORWARD;
    inst.loops[0].start = static_cast<uint32_t>(sample.loop_begin());
    inst.loops[0].end = static_cast<uint32_t>(sample.loop_finish());
    inst.loops[0].count = 0;
    sf_command(f, SFC_SET_INSTRUMENT, &inst, sizeof inst);
  }
  sf_count_t want = sample.frames();
  sf_count_t wrote = sample.is_pcm16() ? sf_writef_short(f, sample.pcm16.data(), want)
                                       : sf_writef_float(f, sample.data.data(), want);
  // libsndfile completes the header on closing, so syncing earlier could miss the final sizes.
  sf_close(f);
  // Kept as two statements so that the descriptor is closed even when the sync fails.
  const bool synced = ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  std::error_code ec;
  if (wrote != want || !synced || !closed) {
    std::filesystem::remove(tmp, ec);
    set_error(error, path + ": write failed");
    return false;
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    set_error(error, path + ": " + ec.message());
    return false;
  }
  sync_parent_folder(path);
  return true;
}

}  // namespace mk
