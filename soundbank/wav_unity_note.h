// The unity note of a written WAV file: the MIDI note its `smpl` chunk says
// the file sounds, which other samplers map it by. The file's own writer
// gives looped files a `smpl` chunk with note 60; this sets the right note,
// and adds the chunk (without loops) to a file that has none.
#pragma once

#include <string>

namespace mk {

// Sets the unity note of the WAV file at `path` (rewritten through a
// temporary file and renamed). False with a message when the file is not a
// WAV file or cannot be rewritten.
bool set_wav_unity_note(const std::string& path, int note, std::string* error = nullptr);

// The unity note of the WAV file at `path`; -1 when it has no `smpl` chunk.
int wav_unity_note(const std::string& path);

}  // namespace mk
