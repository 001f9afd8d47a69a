// Sample files: WAV (and whatever else libsndfile reads) in, 16-bit WAV out.
// A file's loop (the first loop of its "smpl" chunk) becomes the sample's
// loop region; a file at another rate is converted on loading.
#pragma once

#include <string>

#include "platform/audio/sample.h"

namespace mk {

// Reads `path` into `out` at `rate` frames per second, mono or stereo (more
// channels are mixed down to mono). False with a message in `error` when the
// file is missing or unreadable.
bool load_sample_file(const std::string& path, int rate, Sample* out,
                      std::string* error = nullptr);

// Writes `sample` as a 16-bit PCM WAV at `rate`, with its loop region in a
// "smpl" chunk when it has one. Written to a temporary name and renamed, so
// the file appears whole or not at all.
bool save_sample_file(const std::string& path, const Sample& sample, int rate,
                      std::string* error = nullptr);

// Converts interleaved `channels`-channel audio from one rate to another
// (band-limited sinc conversion); loop points move with it.
void convert_rate(Sample* sample, int from_rate, int to_rate);

}  // namespace mk
