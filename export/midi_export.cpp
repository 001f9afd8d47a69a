/*
 * Builds a song's tracks in memory and then saves them in one go. Each voice track walks the same
 * notes with its own program and its own pool of channels, and the event times come straight from
 * the song's milliseconds.
 */
#include "export/midi_export.h"

#include <algorithm>
#include <cmath>

#include "export/offline_song.h"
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
// bend touches no other note.
class ChannelPool {
 public:
  explicit ChannelPool(std::vector<int> channels) : channels_(std::move(channels)), free_at_(channels_.size(), 0) {}
  const std::vector<int>& channels() const { return channels_; }
  // Ties go to the earlier channel, and if none is free the one ending first is taken. With two
  // channels and notes at 0-100, 10-50 and 60-90, the first note takes channel one, and the others
  // take channel two.
  int take(double start, double end) {
    size_t best = 0;
    for (size_t i = 1; i < channels_.size(); ++i)
      if (free_at_[i] < free_at_[best]) best = i;
    free_at_[best] = std::max(end, start);
    return channels_[best];
  }

 private:
  std::vector<int> channels_;
  std::vector<double> free_at_;
};

void voice_track(MidiTrack& t, OfflineSong& song, const std::string& instrument, ChannelPool pool,
                 int base_note) {
  App& app = song.app();
  t.text(0, smf::kTrackName, instrument);
  const int program = gm_program(instrument);
  // A note may land on any channel of the pool, so each one is set up at tick 0. Controllers 101
  // and 100 select the bend range and must precede 6 and 38, which set its semitones and cents.
  for (int ch : pool.channels()) {
    t.channel(0, midi::message(midi::kProgram | ch, program));
    // RPN 0: the bend range the notes' bends are meant for.
    t.channel(0, midi::message(midi::kControl | ch, 101, 0));
    t.channel(0, midi::message(midi::kControl | ch, 100, 0));
    t.channel(0, midi::message(midi::kControl | ch, 6, kBendRangeSemitones));
    t.channel(0, midi::message(midi::kControl | ch, 38, 0));
  }
  // The lower bound is 1 because a note-on with velocity 0 counts as a note-off. A volume of 0.5
  // gives 64.
  const int velocity = std::clamp(static_cast<int>(std::lround(app.S_vol * 127)), 1, 127);
  for (const SongNote& n : song.notes()) {
    const NoteBend nb =
        note_bend(base_note + key_semitone_of(n.key), app.sound().pitch(app.InstroName[n.key]));
    const int ch = pool.take(n.start_ms, n.end_ms);
    // A note never ends before its own start, even if its recorded times are reversed.
    const uint32_t on = tick_of(n.start_ms), off = std::max(on, tick_of(n.end_ms));
    t.channel(on, midi::bend(ch, nb.bend));
    t.channel(on, midi::message(midi::kNoteOn | ch, nb.note, velocity));
    t.channel(off, midi::message(midi::kNoteOff | ch, nb.note, kNoteOffVelocity));
  }
}

}  // namespace

std::vector<MidiTrack> song_midi_tracks(OfflineSong& song, int base_note) {
  App& app = song.app();
  std::vector<MidiTrack> tracks(1);
  MidiTrack& head = tracks[0];
  head.tempo(0, kMicrosecondsPerQuarter);
  const char signature[4] = {4, 2, 24, 8};  // 4/4
  head.meta(0, smf::kTimeSignature, std::string_view(signature, 4));
  head.text(0, smf::kTrackName, app.select);
  head.text(0, smf::kText, "Title: " + app.select);
  head.text(0, smf::kText, "Maqam: " + app.mkam);

  std::vector<int> all;
  // Counted from 0, this lists 1 to 8 and 10 to 15, so a dual voice splits them into eight and
  // six.
  for (int ch = 1; ch < 16; ++ch)
    if (ch != kDrumChannel) all.push_back(ch);
  const bool dual = !app.nagmteen.empty();
  // Two voices share the channels: 2-9 for the main, 11-16 for the second.
  std::vector<int> main_ch(all.begin(), dual ? all.begin() + 8 : all.end());
  std::vector<int> second_ch(all.begin() + 8, all.end());
  // Adding a track may move the others in memory, so `head` must not be used from here on.
  tracks.emplace_back();
  voice_track(tracks.back(), song, app.snd, ChannelPool(main_ch), base_note);
  if (dual) {
    tracks.emplace_back();
    voice_track(tracks.back(), song, app.nagmteen, ChannelPool(second_ch), base_note);
  }

  tracks.emplace_back();
  MidiTrack& rhythm = tracks.back();
  rhythm.text(0, smf::kTrackName, "Rhythm");
  // Without a rhythm, or with a start at 0 or past the song's end, the track holds just its name.
  if (app.ekaaa != -1 && app.stekaaa > 0 && app.stekaaa <= song.length_ms())
    rhythm.text(tick_of(app.stekaaa), smf::kMarker, "Rhythm " + rhythm_resource_name(app.ekaaa));
  return tracks;
}

bool export_midi(const std::filesystem::path& song, const std::filesystem::path& out,
                 const std::filesystem::path& app_files, int base_note, std::string& error) {
  OfflineSong s(app_files, nullptr, nullptr);
  if (!s.open(song, error)) return false;
  if (!save_midi_file(out, 1, kTicksPerQuarter, song_midi_tracks(s, base_note))) {
    error = "cannot write " + out.string();
    return false;
  }
  return true;
}

}  // namespace mk
