// Sample files: WAV (and whatever else libsndfile reads) in, 16-bit WAV out.
// A file's loop (the first loop of its "smpl" chunk) becomes the sample's
// loop region; a file at another rate is converted on loading.
#pragma once

#include <string>

#include "audio/sample.h"

namespace mk {

// What a sound file may be. Rates outside this range are no recording a
// user makes (a rate of 1 Hz would ask the conversion for gigabytes).
inline constexpr int kMinSampleRate = 8000;
inline constexpr int kMaxSampleRate = 384000;
inline constexpr int kMaxSampleChannels = 2;
// A key sound is a note of a few seconds; a minute holds the longest
// sustained sample with room to spare.
inline constexpr double kMaxKeySoundSeconds = 60;
// A voice take is a song sung over: half an hour is more than any song.
inline constexpr double kMaxTakeSeconds = 30 * 60;

// How loaded values are held: always as floats (for measuring and
// processing), or as the file holds them (16-bit files as 16-bit values,
// wider ones as floats), which is what the mixer plays.
enum class SampleWidth { float32, source };

// Reads `path` into `out` at `rate` frames per second, mono or stereo. False
// with a message in `error` when the file is missing or unreadable, or when
// its rate, its channels or its length (`max_seconds`) are outside the
// limits above; the declared length is not trusted, the file is read in
// pieces.
bool load_sample_file(const std::string& path, int rate, Sample* out,
                      std::string* error = nullptr, double max_seconds = kMaxKeySoundSeconds,
                      SampleWidth width = SampleWidth::float32);

// Whether `path` is a sound file within the limits above, from its header
// alone; false with the reason in `error`.
bool probe_sample_file(const std::string& path, double max_seconds, std::string* error = nullptr);

// What a sound file's header tells: how long it plays at its own rate and
// the MIDI note its `smpl` chunk names as the sound's own (-1 for none).
struct SampleFileInfo {
  double seconds = 0;
  int unity_note = -1;
};
// False when `path` is no sound file that can be read.
bool read_sample_file_info(const std::string& path, SampleFileInfo* out);

// Writes `sample` as a 16-bit PCM WAV at `rate`, with its loop region in a
// "smpl" chunk when it has one. Written to a temporary name and renamed, so
// the file appears whole or not at all.
bool save_sample_file(const std::string& path, const Sample& sample, int rate,
                      std::string* error = nullptr);

// Converts interleaved `channels`-channel audio from one rate to another
// (band-limited sinc conversion); loop points move with it. 16-bit values
// stay 16-bit (rounded, clipped at full scale).
void convert_rate(Sample* sample, int from_rate, int to_rate);

}  // namespace mk
