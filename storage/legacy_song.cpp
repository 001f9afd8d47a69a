/*
 * Reads a song of the old line-based layout into the current grid and tuning. The loader fills the
 * note list from fixed line numbers, then the list is counted, its key numbers are translated, and
 * presses and releases are placed in the grid. Tuning comes last, from the flags read at the
 * start. All steps work on the shared App state, so their order matters.
 */
#include "storage/legacy_song.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "instruments/voices.h"
#include "performance/grid.h"
#include "platform/ini.h"
#include "storage/song_file.h"
#include "storage/song_intonation.h"
#include "tuning/tuning.h"

namespace mk {

namespace {

// Indexed by old key number minus 1. The results are 0 to 13 and 15 to 24; index 14 is never
// produced. Old key 2 gives 15, old key 3 gives 1.
constexpr std::array<int, 24> kOldToNew = {0, 15, 1, 16, 2, 3,  17, 4,  18, 5,  19, 6,
                                           7, 20, 8, 21, 9, 10, 22, 11, 23, 12, 24, 13};

// A number line of the file; anything else reads as 0.
double number_at(const std::vector<std::string>& lines, size_t line) {
  // Line numbers are 1-based, and a line past the end reads as 0, so a short file needs no special
  // case.
  if (line == 0 || line > lines.size()) return 0;
  double v = parse_number(lines[line - 1]).value_or(0);
  return std::isfinite(v) ? v : 0;
}
std::string text_at(const std::vector<std::string>& lines, size_t line) {
  return line >= 1 && line <= lines.size() ? lines[line - 1] : "";
}

// The note list bound: element 0 holds no note, notes are 1 .. bound - 1.
int note_bound(const App& app) {
  return std::clamp(app.maxRecKey, 0, static_cast<int>(std::min(app.key.size(), app.time.size())));
}

}  // namespace

int old_key_index(int n) { return n >= 1 && n <= 24 ? kOldToNew[static_cast<size_t>(n - 1)] : -1; }

// Counting stops at the first key number 0, which ends the list. MaxRow is set to two rows per
// note here, a press and a release; ConverterOldToNew later replaces it with the rows really used.
void key_time(App& app) {
  app.music_time = 0;
  app.counttime = 0;
  app.MaxRow = 0;
  int bound = note_bound(app);
  for (int i = 1; i < bound && app.key[static_cast<size_t>(i)] != 0; ++i) {
    app.music_time += app.time[static_cast<size_t>(i)];
    app.counttime += 1;
    app.MaxRow = 2 * app.counttime;
  }
  app.music_time += 1;
}

// Needs counttime from key_time. Results are stored one higher than the key index, so index 0 does
// not become the end mark 0. It overwrites the list in place, so a second run would translate
// already translated numbers.
void KeyConvert(App& app) {
  for (int i = 1; i <= app.counttime && i < static_cast<int>(app.key.size()); ++i) {
    int k = old_key_index(app.key[static_cast<size_t>(i)]);
    if (k >= 0) app.key[static_cast<size_t>(i)] = k + 1;
    // A number outside 1..24 names no key: it is marked so that it is not placed.
    else app.key[static_cast<size_t>(i)] = -1;
  }
}

void ConverterOldToNew(App& app) {
  grid_clear(app);
  for (auto& row : app.PlayArray) row.fill(0);
  double running = 0;
  key_time(app);
  KeyConvert(app);
  int placed = 0;
  for (int i = 1; i <= app.counttime; ++i) {
    // The delay is added before the key is checked, so a skipped note still shifts those after it.
    // Delays 0.5 and 0.25 give presses at 500 and 750 ms, releases at 700 and 950 ms.
    running += app.time[static_cast<size_t>(i)];
    int k = app.key[static_cast<size_t>(i)] - 1;
    if (k < 0 || k >= kKeys) continue;
    // Each key fills its own column from its own count, two cells per note, so a row does not
    // stand for one moment in time.
    int c = app.SingleKeyCount[k];
    grid_ensure_row(app, c + 1);
    // A press at 0 ms would read as an empty cell and silence the key: the
    // earliest press is 1 ms, as in a recording.
    app.PlayArray[static_cast<size_t>(c)][static_cast<size_t>(k)] = std::max(1.0, running * 1000);
    app.PlayArray[static_cast<size_t>(c + 1)][static_cast<size_t>(k)] = (running + 0.2) * 1000;
    app.SingleKeyCount[k] = c + 2;
    ++placed;
  }
  app.counttime = placed;
  int highest = -1;
  for (int r = 0; r < grid_rows(app); ++r)
    for (int k = 0; k < kKeys; ++k)
      if (grid_cell(app, r, k) != 0) highest = r;
  // An empty grid still counts as one row.
  app.MaxRow = highest + 1 > 0 ? highest + 1 : 1;
}

void OldToNewTone(App& app) {
  for (int k = 0; k < kKeys; ++k) {
    if (tonekey_sub(app, flag_of_key(k)) == 1)
      OldToNewTone1(app, k);
    else
      OldToNewTone2(app, k);
  }
}

void convert_note_list(App& app) {
  app.maxRecKey = 300;
  if (app.time.size() < 300) app.time.resize(300, 0);
  if (app.key.size() < 300) app.key.resize(300, 0);
  // Every call divides again: a delay of 2 becomes 0.5, then 0.125.
  for (size_t i = 0; i < 300; ++i) app.time[i] /= 4;
}

void load_legacy(App& app, const std::string& path) {
  auto read = app.storage().read_lines(path);
  if (!read) return;
  const std::vector<std::string>& lines = *read;

  app.ekaaa = -1;
  app.snd = "Piano";
  give_intrument(app);

  app.Name = text_at(lines, 2);
  app.mkam = text_at(lines, 3);
  app.dateforshare = text_at(lines, 4);
  for (int n = 1; n <= 24; ++n)
    tonekey_sub(app, n) = number_at(lines, static_cast<size_t>(3 + 2 * n)) == 1 ? 1 : 0;

  int bound = note_bound(app);
  for (int i = 1; i < bound; ++i) {
    double k = number_at(lines, static_cast<size_t>(51 + 2 * i));
    double t = number_at(lines, static_cast<size_t>(52 + 2 * i));
    // The bound comes before the cast because converting a double outside the int range is
    // undefined; -1 is later skipped when notes are placed.
    app.key[static_cast<size_t>(i)] = std::fabs(k) < 1e6 ? static_cast<int>(k) : -1;
    // Delays never run backwards.
    app.time[static_cast<size_t>(i)] = std::max(0.0, t);
  }
  ConverterOldToNew(app);
  song_default_intonation(app);  // before the keys take their pitch
  OldToNewTone(app);
}

}  // namespace mk
