// A song file opened for export: a private app of its own (the headless
// facilities, with a given sound engine or the headless one) that reads the
// file with the song readers, and the song's notes in time order.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "performance/grid.h"
#include "platform/headless/host.h"

namespace mk {

// Song files larger than this are refused: the largest real songs (an hour of
// fast playing, 100000 grid cells) stay under a few MiB.
inline constexpr std::uintmax_t kMaxExportSongBytes = 16u << 20;
// The longest performance an export renders: two hours is far beyond any
// recording made on the keyboard, and a 48 kHz float WAV of it is 2.8 GB.
inline constexpr double kMaxExportMs = 2 * 3600 * 1000.0;

// One note of a song: key, start and end in song milliseconds.
struct SongNote {
  int key = 0;
  double start_ms = 0;
  double end_ms = 0;
  bool released = true;  // false: held to the end of the performance
};


class OfflineSong {
 public:
  // `sound` is the engine the song plays through; null for the headless one.
  // `app_files` are the shipped files (rhythm names, artwork).
  OfflineSong(const std::filesystem::path& app_files, Sound* sound, Clock* clock);
  ~OfflineSong();
  OfflineSong(const OfflineSong&) = delete;
  OfflineSong& operator=(const OfflineSong&) = delete;

  // Opens the song file; false with a message for the user when it is
  // missing, unreadable, not a song, holds no note or gives a length that is
  // not a number.
  bool open(const std::filesystem::path& song, std::string& error);

  App& app() { return *app_; }
  // The grid's events that the player would play, in time order (a key's
  // press before its release at the same time).
  const std::vector<GridEvent>& events() const { return events_; }
  // The notes, by start time; a note never released ends with the
  // performance (at most kMaxExportMs).
  std::vector<SongNote> notes() const;
  // The performance's stored length in milliseconds: the player ends it
  // there, and no later event plays. Infinite for a claim past any clock
  // (1e308 s): compare it, never round it.
  double length_ms() const;
  // Where the performance can fall silent: at its last event (the sound
  // rings out after it), or at its stored length when something sounds on
  // until the end (the rhythm, a sustained note never released). A song
  // claiming hours after its last note ends with its notes.
  double end_ms() const { return end_ms_; }

 private:
  bool sounds_to_the_end() const;

  std::filesystem::path temp_;
  std::unique_ptr<headless::HeadlessHost> host_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<App> app_;
  std::vector<GridEvent> events_;
  double end_ms_ = 0;
};

}  // namespace mk
