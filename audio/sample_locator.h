// Finds a sound's samples by name in an ordered list of folders: the first
// folder holding NAME.wav wins. The desktop app uses
// { <user data>/sounds, <sound bank cache> }, so that a user's own WAV file
// replaces the rendered sound of the same name.
#pragma once

#include <string>
#include <vector>

#include "audio/sampler_sound.h"

namespace mk {

class SampleLocator {
 public:
  explicit SampleLocator(std::vector<std::string> folders)
      : folders_(std::move(folders)) {}

  // The path of NAME.wav in the first folder that has it; "" for none.
  // Names that could leave the folder (a separator, "..") find nothing.
  std::string find(const std::string& name) const;

  // Loads NAME.wav from the first folder that has it, its values as the
  // file holds them (16-bit files as 16-bit values); a file that fails to
  // load is skipped for the next folder.
  bool load(const std::string& name, int rate, Sample* out) const;

  // A SampleSource for SamplerSound that loads through a copy of this list.
  SampleSource source() const;

 private:
  std::vector<std::string> folders_;
};

}  // namespace mk
