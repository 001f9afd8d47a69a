/*
 * Streams stereo blocks into a float WAV through libsndfile while metering their true peak, then,
 * if that peak exceeds the ceiling, reopens the same descriptor and multiplies the samples down in
 * place. A failed write makes later ones do nothing and is reported by the finishing call; the
 * destructor merely closes a file left open.
 */
#include "export/wav_file.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace mk {

namespace {

constexpr sf_count_t kScaleChunkFrames = 1 << 16;

}  // namespace

WavFileWriter::WavFileWriter(int fd, int rate) : fd_(fd) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAVEX | SF_FORMAT_FLOAT;
  // SF_FALSE keeps the descriptor open after sf_close, which the second pass in scale_in_place
  // needs.
  file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (!file_) return;
  // No PEAK chunk: it would go stale if the file is scaled, and no reader
  // needs it.
  sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

WavFileWriter::~WavFileWriter() {
  if (file_) sf_close(file_);
}

void WavFileWriter::write(const float* stereo, int frames) {
  if (!ok() || frames <= 0) return;
  meter_.add(stereo, frames);
  if (sf_writef_float(file_, stereo, frames) != frames) failed_ = true;
}

bool WavFileWriter::finish(double ceiling) {
  if (!file_) return false;
  bool good = sf_close(file_) == 0 && !failed_;
  file_ = nullptr;
  if (!good) return false;
  meter_.finish();
  if (meter_.peak() <= ceiling || meter_.peak() <= 0) return true;
  // A peak of 0.8 with a ceiling of 0.5 gives a factor of 0.625.
  return scale_in_place(ceiling / meter_.peak());
}

bool WavFileWriter::scale_in_place(double factor) {
  // libsndfile expects the header at the descriptor's current offset, which writing has moved.
  if (::lseek(fd_, 0, SEEK_SET) != 0) return false;
  SF_INFO info{};
  SNDFILE* f = sf_open_fd(fd_, SFM_RDWR, &info, SF_FALSE);
  if (!f) return false;
  std::vector<float> chunk(2 * static_cast<size_t>(kScaleChunkFrames));
  bool good = true;
  for (sf_count_t at = 0; at < info.frames && good;) {
    // The last chunk may be short: 100000 frames go as 65536, then 34464.
    const sf_count_t n = std::min(kScaleChunkFrames, info.frames - at);
    good = sf_seek(f, at, SEEK_SET | SFM_READ) == at && sf_readf_float(f, chunk.data(), n) == n;
    for (sf_count_t i = 0; good && i < 2 * n; ++i) chunk[static_cast<size_t>(i)] *= static_cast<float>(factor);
    good = good && sf_seek(f, at, SEEK_SET | SFM_WRITE) == at && sf_writef_float(f, chunk.data(), n) == n;
    at += n;
  }
  good = sf_close(f) == 0 && good;
  if (good) scale_ = factor;
  return good;
}

}  // namespace mk
