#include "export/midi_export.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "export/offline_song.h"
#include "export/wav_export.h"
#include "instruments/catalogue.h"
#include "instruments/gm_program.h"
#include "midi/midi_keys.h"
#include "midi/pitch_bend.h"
#include "rhythm/rhythm_catalogue.h"

namespace mk {

namespace {

constexpr int kDrumChannel = 9;  // channel 10
constexpr int kNoteOffVelocity = 64;

// Rounds to the nearest tick and lifts negative times to 0: 12.6 gives 13 and -3 gives 0.
uint32_t tick_of(double ms) { return static_cast<uint32_t>(std::max(0.0, std::round(ms))); }

// Channels of one voice: each note takes the one free longest, so that its
// bend touches no other note. When none is free, the note that ends first
// gives its channel up at the new note's start.
class ChannelPool {
 public:
  explicit ChannelPool(std::vector<int> channels) : channels_(std::move(channels)), slots_(channels_.size()) {}
  const std::vector<int>& channels() const { return channels_; }
  // The channel of note `note` from `start` to `end` (ms); `ends` holds the
  // end of every note taken so far and may be cut.
  int take(int note, double start, double end, std::vector<double>& ends) {
    size_t best = 0;
    for (size_t i = 1; i < slots_.size(); ++i)
      if (slots_[i].free_at < slots_[best].free_at) best = i;
    Slot& s = slots_[best];
    if (s.note >= 0 && s.free_at > start) ends[static_cast<size_t>(s.note)] = start;
    s.free_at = std::max(end, start);
    s.note = note;
    return channels_[best];
  }

 private:
  struct Slot {
    double free_at = 0;
    int note = -1;
  };
  std::vector<int> channels_;
  std::vector<Slot> slots_;
};

void voice_track(MidiTrack& t, OfflineSong& song, const std::string& instrument, ChannelPool pool,
                 const SoundingNotes& sounding, KeySoundFiles& files) {
  App& app = song.app();
  t.text(0, smf::kTrackName, instrument);
  const int program = gm_program(instrument);
  for (int ch : pool.channels()) {
    t.channel(0, midi::message(midi::kProgram | ch, program));
    // RPN 0: the bend range the notes' bends are meant for.
    t.channel(0, midi::message(midi::kControl | ch, 101, 0));
    t.channel(0, midi::message(midi::kControl | ch, 100, 0));
    t.channel(0, midi::message(midi::kControl | ch, 6, kBendRangeSemitones));
    t.channel(0, midi::message(midi::kControl | ch, 38, 0));
  }
  const Instrument* row = find_instrument(instrument);
  const bool rings_out = row && row->sustained == 0;
  const int velocity = std::clamp(static_cast<int>(std::lround(app.S_vol * 127)), 1, 127);
  const std::vector<SongNote> notes = song.notes();
  // The WAV ends after the ring-out that follows the performance's end.
  const double file_end = song.end_ms() + kMaxTailMs;

  // Where each note ends: a sound left to ring lasts as long as its sample,
  // played faster by its pitch, until its key starts again (a sample not
  // found: at its release).
  std::vector<double> ends(notes.size());
  std::array<double, kKeys> next_start;
  next_start.fill(-1);
  for (size_t i = notes.size(); i-- > 0;) {
    const SongNote& n = notes[i];
    double end = n.end_ms;
    if (rings_out) {
      const double ratio = app.sound().pitch(app.InstroName[n.key]);
      const double seconds = files.seconds(instrument_sound_name(*row, n.key));
      if (seconds > 0 && ratio > 0) end = n.start_ms + 1000 * seconds / ratio;
      const double next = next_start[static_cast<size_t>(n.key)];
      if (next >= 0) end = std::min(end, next);
      end = std::min(end, std::max(file_end, n.end_ms));
    }
    ends[i] = end;
    next_start[static_cast<size_t>(n.key)] = n.start_ms;
  }

  std::vector<int> channel(notes.size());
  for (size_t i = 0; i < notes.size(); ++i)
    channel[i] = pool.take(static_cast<int>(i), notes[i].start_ms, ends[i], ends);
  // In start order, so that a note cut at another's start ends before that
  // one's bend at the same tick.
  for (size_t i = 0; i < notes.size(); ++i) {
    const SongNote& n = notes[i];
    const int natural = row ? sounding.note(instrument_sound_name(*row, n.key)) : sounding.fallback_c1() + key_semitone_of(n.key);
    const NoteBend nb = note_bend(natural, app.sound().pitch(app.InstroName[n.key]));
    const int ch = channel[i];
    const uint32_t on = tick_of(n.start_ms), off = std::max(on, tick_of(ends[i]));
    t.channel(on, midi::bend(ch, nb.bend));
    t.channel(on, midi::message(midi::kNoteOn | ch, nb.note, velocity));
    t.channel(off, midi::message(midi::kNoteOff | ch, nb.note, kNoteOffVelocity));
  }
}

}  // namespace

const SampleFileInfo& KeySoundFiles::info(const std::string& name) {
  auto it = known_.find(name);
  if (it != known_.end()) return it->second;
  SampleFileInfo info;
  const std::string path = locator_.find(name);
  if (path.empty() || !read_sample_file_info(path, &info)) info = SampleFileInfo{};
  return known_.emplace(name, info).first->second;
}

std::vector<MidiTrack> song_midi_tracks(OfflineSong& song, int base_note, const std::vector<std::string>& sound_folders) {
  App& app = song.app();
  std::vector<MidiTrack> tracks(1);
  MidiTrack& head = tracks[0];
  head.tempo(0, kMicrosecondsPerQuarter);
  const char signature[4] = {4, 2, 24, 8};  // 4/4
  head.meta(0, smf::kTimeSignature, std::string_view(signature, 4));
  head.text(0, smf::kTrackName, app.select);
  head.text(0, smf::kText, "Title: " + app.select);
  head.text(0, smf::kText, "Maqam: " + app.mkam);

  KeySoundFiles files(sound_folders);
  SoundingNotes sounding(base_note);
  std::vector<std::string> sets;
  for (const Instrument& row : instrument_catalogue()) sets.emplace_back(row.prefix);
  sounding.learn(sets, files.unity());

  std::vector<int> all;
  for (int ch = 1; ch < 16; ++ch)
    if (ch != kDrumChannel) all.push_back(ch);
  const bool dual = !app.nagmteen.empty();
  // Two voices share the channels: 2-9 for the main, 11-16 for the second.
  std::vector<int> main_ch(all.begin(), dual ? all.begin() + 8 : all.end());
  std::vector<int> second_ch(all.begin() + 8, all.end());
  tracks.emplace_back();
  voice_track(tracks.back(), song, app.snd, ChannelPool(main_ch), sounding, files);
  if (dual) {
    tracks.emplace_back();
    voice_track(tracks.back(), song, app.nagmteen, ChannelPool(second_ch), sounding, files);
  }

  tracks.emplace_back();
  MidiTrack& rhythm = tracks.back();
  rhythm.text(0, smf::kTrackName, "Rhythm");
  if (app.ekaaa != -1 && app.stekaaa > 0 && app.stekaaa <= song.length_ms())
    rhythm.text(tick_of(app.stekaaa), smf::kMarker, "Rhythm " + rhythm_resource_name(app.ekaaa));
  return tracks;
}

bool export_midi(const std::filesystem::path& song, const std::filesystem::path& out,
                 const std::filesystem::path& app_files, int base_note, std::string& error,
                 const std::vector<std::string>& sound_folders) {
  OfflineSong s(app_files, nullptr, nullptr);
  if (!s.open(song, error)) return false;
  if (!save_midi_file(out, 1, kTicksPerQuarter, song_midi_tracks(s, base_note, sound_folders))) {
    error = "cannot write " + out.string();
    return false;
  }
  return true;
}

}  // namespace mk
