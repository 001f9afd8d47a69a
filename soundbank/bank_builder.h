// Renders a table of RenderJobs into NAME.wav files of a cache folder, on
// background threads, and tells how far it got. The stamp file holds a hash
// of everything that decides the result (the table, the renderer's and
// FluidSynth's versions, the soundfonts) and every file's size and checksum
// (bank_manifest.h): a changed renderer renders again, an unchanged one
// keeps every instrument whose files are as recorded and renders the rest,
// and a render that differs from its record is rendered once more. A
// render depends on its job alone, so the same stamp gives the same bytes.
//
//   mk::BankBuilder bank({cache_dir});
//   if (!bank.up_to_date()) bank.start();
//   ... every frame: show bank.progress(); when bank.done():
//       if (bank.failed()) log(bank.error()); sound.reload_missing();
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/sample.h"
#include "soundbank/fluid_renderer.h"
#include "soundbank/level_matching.h"
#include "soundbank/render_job.h"
#include "soundbank/sound_measure.h"

namespace mk {

struct BankSettings {
  std::string cache_dir;
  std::string soundfont = kGeneralMidiSoundfont;
  int rate = 48000;
  int threads = 0;  // 0: as many as suit the machine (at most 8)
  // The stamp file's name in the cache folder; tables rendered into one
  // folder (the instrument bank, the rhythm loops) each keep their own.
  std::string stamp_name = "bank.stamp";
  // Renders every group although its files match the record, and compares
  // each new file with it.
  bool force = false;
};

// Renders one job to a finished sample (shaped and tuned, not yet levelled).
// `left` (optional) gets the tuning error left, when it has a note.
bool render_job(FluidRenderer& renderer, const RenderJob& job, Sample* out,
                std::string* error, PitchError* left = nullptr);

// The stamp of a table: changes whenever a render would.
std::string bank_stamp(const std::vector<RenderJob>& jobs, const std::string& soundfont);

class BankBuilder {
 public:
  explicit BankBuilder(BankSettings settings,
                       std::vector<RenderJob> jobs = {});  // {}: the whole bank
  ~BankBuilder();  // cancels a render in progress and waits for it
  BankBuilder(const BankBuilder&) = delete;
  BankBuilder& operator=(const BankBuilder&) = delete;

  // Whether the cache already holds this table's render.
  bool up_to_date() const;
  // Starts rendering on a background thread (does nothing when running).
  // When the cache is up to date it is done at once.
  void start();
  // Renders on the calling thread; true on success.
  bool run();
  // Asks a running render to stop; it ends failed, the stamp not written.
  void cancel();

  // Thread-safe, for polling from the frame loop.
  double progress() const;   // 0..1
  bool done() const;         // finished, well or not
  bool failed() const;
  std::string error() const;
  // Blocks until done.
  void wait();

  const std::vector<RenderJob>& jobs() const { return jobs_; }
  // After a run: the sounds kept from the cache as recorded, and the groups
  // rendered a second time because the first render differed from the
  // record.
  int kept() const { return kept_; }
  std::vector<std::string> rendered_again() const;

 private:
  bool render_all();
  std::string manifest_path() const;
  void fail(const std::string& message);

  BankSettings settings_;
  std::vector<RenderJob> jobs_;
  std::thread thread_;
  std::atomic<int> finished_{0};
  std::atomic<bool> done_{false};
  std::atomic<bool> failed_{false};
  std::atomic<bool> cancel_{false};
  std::atomic<int> kept_{0};
  std::vector<std::string> rendered_again_;  // under mutex_
  mutable std::mutex mutex_;
  std::string error_;
};

}  // namespace mk
