// The WAV file of an export: stereo 32-bit float in a WAVE_FORMAT_EXTENSIBLE
// format chunk (what readers expect for float and for more than 16 bits,
// with the channel mask of front left and right), written block by block
// into an open file, its true peak measured on the way. A file whose true
// peak is above the export's ceiling is scaled down to it as a whole;
// anything under it is left exactly as rendered.
#pragma once

#include <cstdint>

#include "audio/true_peak.h"

typedef struct sf_private_tag SNDFILE;

namespace mk {

class WavFileWriter {
 public:
  // Writes into `fd` from its start; the caller keeps the descriptor.
  WavFileWriter(int fd, int rate);
  ~WavFileWriter();
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;

  bool ok() const { return file_ != nullptr && !failed_; }
  void write(const float* stereo, int frames);
  // Completes the file, scaled to `ceiling` (linear) when its true peak is
  // above it. False when a write failed.
  bool finish(double ceiling);
  // The true peak as rendered, before any scaling (linear).
  double true_peak() const { return meter_.peak(); }
  // The factor the file was scaled by (1: not at all).
  double scale() const { return scale_; }

 private:
  bool scale_in_place(double factor);

  int fd_;
  SNDFILE* file_ = nullptr;
  bool failed_ = false;
  TruePeakMeter meter_;
  double scale_ = 1;
};

}  // namespace mk
