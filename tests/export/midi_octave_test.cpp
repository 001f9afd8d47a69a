// Key C1 of every instrument, rendered by the sound bank, exported as a WAV
// and as a MIDI file: the MIDI file's note is the one the WAV sounds (its
// pitch measured by the waveform's period, searched over more than an
// octave either side, within a quarter tone of the note).
// smf.h includes glib inside extern "C"; glib first.
#include <glib.h>
#include <smf.h>

#include <cmath>
#include <memory>

#include "instruments/catalogue.h"
#include "audio/sample_file.h"
#include "tests/export/export_fixture.h"
#include "soundbank/bank_builder.h"
#include "soundbank/instrument_bank.h"
#include "soundbank/pitch_estimate.h"

namespace mk::test {
namespace {

// The first note-on of track 2 (the main voice); -1 for none.
int first_note(const std::filesystem::path& p) {
  std::unique_ptr<smf_t, void (*)(smf_t*)> smf(smf_load(p.string().c_str()), smf_delete);
  if (!smf || smf->number_of_tracks < 2) return -1;
  smf_track_t* t = smf_get_track_by_number(smf.get(), 2);
  for (int e = 1; e <= t->number_of_events; ++e) {
    smf_event_t* ev = smf_track_get_event_by_number(t, e);
    if (ev->midi_buffer_length == 3 && (ev->midi_buffer[0] & 0xF0) == 0x90 && ev->midi_buffer[2] > 0)
      return ev->midi_buffer[1];
  }
  return -1;
}

class MidiOctave : public ExportTest {
 protected:
  static void SetUpTestSuite() {
    bank_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                      ("mk-octave-bank-" + std::to_string(::getpid())));
    std::vector<RenderJob> jobs;
    for (const auto& in : bank_instruments()) jobs.push_back(key_job(in, 0));
    BankSettings s;
    s.cache_dir = bank_->string();
    BankBuilder builder(s, jobs);
    rendered_ = builder.run();
    if (!rendered_) std::fprintf(stderr, "bank: %s\n", builder.error().c_str());
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*bank_);
    delete bank_;
  }
  static std::filesystem::path* bank_;
  static bool rendered_;
};

std::filesystem::path* MidiOctave::bank_ = nullptr;
bool MidiOctave::rendered_ = false;

TEST_F(MidiOctave, KeyC1OfEveryInstrumentIsTheNoteItsWavSounds) {
  ASSERT_TRUE(rendered_);
  settings_.wav.sound_folders = {bank_->string()};
  for (const Instrument& row : instrument_catalogue()) {
    auto song = write_song(row.name, {{0, 100, 1300}}, row.name, "none", {}, 2.0);
    const auto mid = dir_ / (std::string(row.name) + ".mid"), wav = dir_ / (std::string(row.name) + ".wav");
    std::string error;
    ASSERT_TRUE(export_song(song, mid, settings_, error)) << error;
    ASSERT_TRUE(export_song(song, wav, settings_, error)) << error;
    const int note = first_note(mid);
    Sample s;
    ASSERT_TRUE(load_sample_file(wav.string(), kRate, &s, &error, 600)) << error;
    // A steady stretch: 0.4 s from 0.3 s after the note-on, one channel.
    std::vector<float> x;
    for (int64_t i = kRate * 4 / 10; i < kRate * 8 / 10; ++i) x.push_back(s.data[static_cast<size_t>(i * s.channels)]);
    const double hz = period_pitch_hz(x.data(), x.size(), kRate, midi_hz(note));
    EXPECT_LT(std::fabs(cents(hz, midi_hz(note))), 50) << row.name << ": note " << note << " but the WAV sounds " << hz << " Hz";
  }
}

}  // namespace
}  // namespace mk::test
