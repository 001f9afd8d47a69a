// The exported Standard MIDI File, read back with libsmf (an independent
// reader): its format, tempo and tracks, every note at its recorded
// millisecond, each quarter-tone note's bend 6144 before its note-on on its
// own channel, the instruments' programs, the title and maqam texts; notes
// where their samples sound, held while a ringing sound rings.
// smf.h includes glib inside extern "C"; glib first.
#include <glib.h>
#include <smf.h>

#include <memory>
#include <set>

#include "export/midi_file.h"
#include "midi/midi_keys.h"
#include "performance/grid.h"
#include "storage/song_file.h"
#include "tuning/tuning.h"
#include "tests/export/export_fixture.h"

namespace mk::test {
namespace {

struct Read {
  struct Ev {
    int track, tick;
    std::vector<uint8_t> bytes;
    std::string text;  // of a text meta event
  };
  int format = -1, ppqn = 0, tracks = 0, tempo = 0;
  std::vector<Ev> events;
};

Read read_smf(const std::filesystem::path& p) {
  Read r;
  std::unique_ptr<smf_t, void (*)(smf_t*)> smf(smf_load(p.string().c_str()), smf_delete);
  if (!smf) return r;
  r.format = smf->format;
  r.ppqn = smf->ppqn;
  r.tracks = smf->number_of_tracks;
  if (smf_tempo_t* t = smf_get_tempo_by_number(smf.get(), 0)) r.tempo = t->microseconds_per_quarter_note;
  for (int n = 1; n <= r.tracks; ++n) {
    smf_track_t* t = smf_get_track_by_number(smf.get(), n);
    for (int e = 1; e <= t->number_of_events; ++e) {
      smf_event_t* ev = smf_track_get_event_by_number(t, e);
      Read::Ev x{n, ev->time_pulses, std::vector<uint8_t>(ev->midi_buffer, ev->midi_buffer + ev->midi_buffer_length), ""};
      if (smf_event_is_textual(ev)) {
        char* s = smf_event_extract_text(ev);
        if (s) x.text = s;
        free(s);
      }
      r.events.push_back(std::move(x));
    }
  }
  return r;
}

TEST_F(ExportTest, MidiFileHoldsEveryNoteAtItsTimeWithQuarterToneBends) {
  // Rast on Do lowers E and B in both octaves.
  const std::vector<TestNote> notes = {{0, 120, 480}, {2, 500, 731}, {4, 733, 1100}, {2, 1203, 1500},
                                       {6, 1201, 1999}, {9, 2000, 0}};
  auto song = write_song("Rast song", notes, "Piano", "Rast_Do", {2, 6, 9, 13}, 2.5, 390, 750);
  auto out = dir_ / "out.mid";
  std::string error;
  ASSERT_TRUE(export_song(song, out, settings_, error)) << error;

  Read r = read_smf(out);
  EXPECT_EQ(r.format, 1);
  EXPECT_EQ(r.ppqn, 500);
  EXPECT_EQ(r.tempo, 500000);
  ASSERT_EQ(r.tracks, 3);  // conductor, the Piano, the rhythm

  std::vector<std::string> texts;
  for (const auto& e : r.events)
    if (!e.text.empty()) texts.push_back(e.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Title: Rast song"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Maqam: Rast_Do"), texts.end());
  bool marker = false;
  for (const auto& e : r.events)
    if (e.track == 3 && e.bytes.size() > 1 && e.bytes[0] == 0xFF && e.bytes[1] == 0x06) {
      marker = true;
      EXPECT_EQ(e.tick, 750);
    }
  EXPECT_TRUE(marker) << "the rhythm's start";

  // Notes: key 0 = note 48, E1 = 52, G1 = 55, B1 = 59, E2 = 64.
  const int note_of[] = {48, 50, 52, 53, 55, 57, 59, 60, 62, 64};
  std::vector<std::pair<int, int>> ons;  // tick, note
  std::map<int, int> last_bend;          // channel -> bend
  std::set<int> channels;
  for (const auto& e : r.events) {
    if (e.track != 2 || e.bytes.empty() || e.bytes[0] == 0xFF) continue;
    int type = e.bytes[0] & 0xF0, ch = e.bytes[0] & 0x0F;
    EXPECT_NE(ch, 9) << "channel 10 is the drums";
    if (type == 0xC0) {
      EXPECT_EQ(e.bytes[1], 0) << "the Piano's program";
    }
    if (type == 0xE0) last_bend[ch] = e.bytes[1] | (e.bytes[2] << 7);
    if (type == 0x90 && e.bytes[2] > 0) {
      ons.push_back({e.tick, e.bytes[1]});
      const bool lowered = e.bytes[1] == 52 || e.bytes[1] == 59 || e.bytes[1] == 64;
      EXPECT_EQ(last_bend[ch], lowered ? 6144 : 8192) << "note " << int(e.bytes[1]);
      channels.insert(ch);
    }
  }
  ASSERT_EQ(ons.size(), notes.size());
  std::sort(ons.begin(), ons.end());
  std::vector<std::pair<int, int>> want;
  for (const TestNote& n : notes) want.push_back({static_cast<int>(n.on), note_of[n.key]});
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ons, want);
  EXPECT_GT(channels.size(), 1u) << "overlapping notes have channels of their own";

  // Overlapping notes never share a channel; the held note ends at the end.
  std::map<int, int> sounding;  // channel -> note
  for (const auto& e : r.events) {
    if (e.track != 2 || e.bytes.empty() || e.bytes[0] == 0xFF) continue;
    int type = e.bytes[0] & 0xF0, ch = e.bytes[0] & 0x0F;
    if (type == 0x90) {
      EXPECT_EQ(sounding.count(ch), 0u) << "channel " << ch << " at " << e.tick;
      sounding[ch] = e.bytes[1];
    } else if (type == 0x80) {
      sounding.erase(ch);
      if (e.bytes[1] == 64) {
        EXPECT_EQ(e.tick, 2500);
      }
    }
  }
}

// Each note of a track: its note number, note-on and note-off ticks.
std::vector<std::array<int, 3>> track_notes(const Read& r, int track) {
  std::vector<std::array<int, 3>> out;
  std::map<int, size_t> open;  // channel -> note sounding on it
  for (const auto& e : r.events) {
    if (e.track != track || e.bytes.empty() || e.bytes[0] == 0xFF) continue;
    const int type = e.bytes[0] & 0xF0, ch = e.bytes[0] & 0x0F;
    if (type == 0x90) {
      open[ch] = out.size();
      out.push_back({e.bytes[1], e.tick, -1});
    } else if (type == 0x80 && open.count(ch)) {
      out[open[ch]][2] = e.tick;
      open.erase(ch);
    }
  }
  return out;
}

TEST_F(ExportTest, NotesSoundWhereTheirSamplesSayAndRingingOnesLastAsTheirSamples) {
  // The Piano's sounds (0.8 s each) name the notes an octave above the
  // base: key C1 sounds note 60. The Violin has no sounds: it sounds from
  // the base, 48.
  for (int k = 0; k < kKeys; ++k)
    write_key_sound(dir_ / "sounds" / ("Piano" + std::to_string(k) + ".wav"), 60 + key_semitone_of(k), 0.8);
  // Rast on Do lowers E: its sound plays at 0.9715318 and so rings
  // 800 / 0.9715318 = 823 ms.
  const std::vector<TestNote> notes = {{0, 100, 200}, {2, 1000, 1100}, {2, 1400, 1500}, {4, 3700, 3800}};
  auto song = write_song("rings", notes, "Piano+Violin", "Rast_Do", {2, 6, 9, 13}, 4.0);
  auto out = dir_ / "rings.mid";
  std::string error;
  ASSERT_TRUE(export_song(song, out, settings_, error)) << error;
  Read r = read_smf(out);
  ASSERT_EQ(r.tracks, 4);
  using N = std::array<int, 3>;
  // The Piano rings out: a note lasts as its sample, until its key is
  // struck again, and after the song's end as in the WAV.
  EXPECT_EQ(track_notes(r, 2), (std::vector<N>{{60, 100, 900}, {64, 1000, 1400}, {64, 1400, 2223}, {67, 3700, 4500}}));
  // The Violin is sustained: its notes end at their release.
  EXPECT_EQ(track_notes(r, 3), (std::vector<N>{{48, 100, 200}, {52, 1000, 1100}, {52, 1400, 1500}, {55, 3700, 3800}}));
}

TEST_F(ExportTest, DualVoiceSongHasATrackPerVoiceWithItsProgram) {
  auto song = write_song("two", {{0, 100, 300}}, "Piano+Violin", "none", {}, 1.0);
  auto out = dir_ / "two.midi";
  std::string error;
  ASSERT_TRUE(export_song(song, out, settings_, error)) << error;
  Read r = read_smf(out);
  ASSERT_EQ(r.tracks, 4);
  std::set<int> programs[5];
  for (const auto& e : r.events)
    if (!e.bytes.empty() && (e.bytes[0] & 0xF0) == 0xC0) programs[e.track].insert(e.bytes[1]);
  EXPECT_EQ(programs[2], std::set<int>{0});
  EXPECT_EQ(programs[3], std::set<int>{40});
}

TEST_F(ExportTest, RefusedSongsWriteNothing) {
  auto empty = write_song("empty", {}, "Piano", "none", {}, 1.0);
  auto garbage = dir_ / "garbage.ini";
  write_file_atomic(garbage, std::string("\x01\x02 not a song \xff\n", 16));
  struct Case {
    std::filesystem::path song, out;
    const char* message;
  };
  for (const Case& c : {Case{dir_ / "missing.ini", dir_ / "a.mid", "no song file"},
                        Case{dir_ / "missing.ini", dir_ / "a.wav", "no song file"},
                        Case{empty, dir_ / "b.mid", "holds no notes"},
                        Case{empty, dir_ / "b.wav", "holds no notes"},
                        Case{garbage, dir_ / "c.mid", "holds no notes"},
                        Case{dir_, dir_ / "d.mid", "is not a song file"},
                        Case{empty, dir_ / "e.mp3", "must end in .wav, .mid or .midi"}}) {
    std::string error;
    EXPECT_FALSE(export_song(c.song, c.out, settings_, error)) << c.song;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(c.out)) << c.out;
  }
}

TEST(MidiFile, VariableLengthTimesAndTextCut) {
  MidiTrack t;
  t.channel(0, midi::message(0x90, 60, 100));
  t.channel(0x0FFFFFFF, midi::message(0x80, 60, 64));
  t.text(0, smf::kText, std::string(smf::kMaxText - 1, 'a') + "\xd8\xa7");  // an alef across the cut
  std::string b = midi_file_bytes(1, 500, {t});
  // The delta of 0x0FFFFFFF is the largest four-byte length.
  EXPECT_NE(b.find("\xFF\xFF\xFF\x7F\x80\x3C\x40"), std::string::npos);
  // The text is cut before the alef, not inside it.
  EXPECT_NE(b.find(std::string("\xFF\x01\x87\x7F") + std::string(smf::kMaxText - 1, 'a') + "\xFF\xFF\xFF\x7F"),
            std::string::npos);
}

}  // namespace
}  // namespace mk::test

namespace mk::test {
namespace {

// A song recorded through the app with Rast on Do, saved by the song
// writer, exported: every note-on at its grid time to the millisecond, the
// E and B notes after bend 6144 on their channel.
class RecordedExport : public AppTest {};

TEST_F(RecordedExport, EveryRecordedNoteAtItsMillisecondWithTheMaqamsBends) {
  start_to_main();
  apply_maqam(app(), "Rast", "Do");
  app().mkam = "Rast_Do";
  tap(750, 360);  // record
  // C1, E1, G1, B1 (white keys 0, 2, 4, 6), a few frames each.
  for (int k : {0, 2, 4, 6, 2}) {
    down(0, static_cast<float>(3 + 85 * k + 40), 650);
    frames(5);
    up(0);
    frames(3);
  }
  tap(750, 360);  // stop
  app().Name = "recorded";
  app().select = "recorded";
  ASSERT_TRUE(write_song(app()));

  std::vector<std::pair<int, int>> want;  // tick, note
  const int note_of[] = {48, 50, 52, 53, 55, 57, 59};
  for (int k = 0; k < kKeys; ++k)
    for (int r = 0; grid_cell(app(), r, k) != 0; r += 2)
      want.push_back({static_cast<int>(grid_cell(app(), r, k)), note_of[k]});
  std::sort(want.begin(), want.end());
  ASSERT_EQ(want.size(), 5u);

  ExportSettings settings;
  settings.wav.app_files = test_assets();
  auto song = *storage().resolve("recorded.ini");
  auto out = storage_.path() / "recorded.mid";
  std::string error;
  ASSERT_TRUE(export_song(song, out, settings, error)) << error;
  Read r = read_smf(out);
  std::vector<std::pair<int, int>> ons;
  std::map<int, int> bend;
  for (const auto& e : r.events) {
    if (e.track != 2 || e.bytes.empty() || e.bytes[0] == 0xFF) continue;
    const int type = e.bytes[0] & 0xF0, ch = e.bytes[0] & 0x0F;
    if (type == 0xE0) bend[ch] = e.bytes[1] | (e.bytes[2] << 7);
    if (type == 0x90) {
      ons.push_back({e.tick, e.bytes[1]});
      EXPECT_EQ(bend[ch], e.bytes[1] == 52 || e.bytes[1] == 59 ? 6144 : 8192) << int(e.bytes[1]);
    }
  }
  std::sort(ons.begin(), ons.end());
  EXPECT_EQ(ons, want);
}

}  // namespace
}  // namespace mk::test
