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
  // missing, unreadable, not a song or holds no note.
  bool open(const std::filesystem::path& song, std::string& error);

  App& app() { return *app_; }
  // The grid's events that the player would play, in time order (a key's
  // press before its release at the same time).
  const std::vector<GridEvent>& events() const { return events_; }
  // The notes, by start time.
  std::vector<SongNote> notes() const;
  // The performance's length in milliseconds.
  double length_ms() const;

 private:
  std::filesystem::path temp_;
  std::unique_ptr<headless::HeadlessHost> host_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<App> app_;
  std::vector<GridEvent> events_;
};

}  // namespace mk
