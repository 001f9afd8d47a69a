// Song export as the app's screens see it: a job that writes a song file as
// a WAV recording or a Standard MIDI File (by the extension) off the frame
// loop. The desktop app provides it; without one the export control says so.
#pragma once

#include <string>

namespace mk {

// A finished job: where its files went, or why nothing was written.
struct ExportResult {
  bool done = false;  // a job finished since the last look
  bool ok = false;
  std::string wav, midi;  // when ok: the files written
  std::string musicxml;   // when ok: the sheet music written, if any
  std::string error;  // when not ok: the reason
};

class ExportService {
 public:
  virtual ~ExportService() = default;
  // Starts exporting the song file at `song` (a real path) into the user's
  // music folder, as a WAV, a MIDI and a MusicXML file. False when a job is
  // already running.
  virtual bool start(const std::string& song, const std::string& name) = 0;
  virtual bool busy() const = 0;
  // 0..1 while busy.
  virtual double progress() const = 0;
  // Once a job has finished: its result, once; not done otherwise.
  virtual ExportResult take_result() = 0;
};

}  // namespace mk
