// The app on the sampler engine, choosing instruments as the picker does:
// the samples held are those of the instruments the voices use, not of
// every instrument chosen since the start; a note still ringing from the
// instrument before keeps its samples until it ends.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "audio/sampler_sound.h"
#include "instruments/catalogue.h"
#include "instruments/voices.h"
#include "tests/support/app_fixture.h"

namespace mk::test {
namespace {

constexpr int kRate = 48000;

class InstrumentMemory : public ::testing::Test {
 protected:
  InstrumentMemory()
      : sound_(SamplerSettings{}, [](const std::string&, int, Sample* out) {
          out->pcm16.assign(kRate, 1000);  // a second, for every key sound
          return true;
        }),
        host_(dir_.path() / "storage", test_assets()),
        platform_{host_.input, host_.draw, sound_, host_.clock, host_.storage, host_.net, host_.dialogs,
                  host_.device, host_.recorder, host_.share, {}, {}},
        runtime_(platform_),
        app_(platform_, runtime_) {}

  // The distinct sounds whose samples the engine holds, by instrument.
  std::set<std::string> loaded_instruments() {
    sound_.wait_loaded(5000);
    std::set<std::string> out;
    for (const Instrument& row : instrument_catalogue())
      for (int k = 0; k < 25; ++k) {
        SoundId id = sound_.sound(instrument_sound_name(row, k));
        if (sound_.loaded(id)) out.insert(row.name);
      }
    return out;
  }
  void mix(int blocks) {
    std::vector<float> buf(2 * 512);
    for (int i = 0; i < blocks; ++i) sound_.mix(buf.data(), 512);
    sound_.update();
  }

  TempDir dir_;
  SamplerSound sound_;
  headless::HeadlessHost host_;
  Platform platform_;
  Runtime runtime_;
  App app_;
};

TEST_F(InstrumentMemory, OnlyTheInstrumentsTheVoicesUseKeepTheirSamples) {
  // Every instrument in turn, then a second voice.
  for (int position = 0; position < 15; ++position) {
    ASSERT_TRUE(select_instrument(app_, position, false));
    sound_.wait_loaded(5000);
    mix(2);
  }
  ASSERT_TRUE(select_instrument(app_, 3, true));  // Aud beside Taud
  mix(2);
  EXPECT_EQ(loaded_instruments(), (std::set<std::string>{"Taud", "Aud"}));
  EXPECT_EQ(sound_.sample_bytes(), 2u * 25 * kRate * 2);

  // A plucked note rings on after its instrument is changed: its sample
  // stays until it has ended.
  ASSERT_TRUE(select_instrument(app_, 2, false));  // Qanoon, one voice
  sound_.wait_loaded(5000);
  const SoundId ringing = app_.InstroName[7];
  sound_.play(ringing, false);
  mix(1);
  ASSERT_TRUE(select_instrument(app_, 0, false));  // Piano, one voice
  mix(2);
  EXPECT_TRUE(sound_.loaded(ringing));
  mix(100);  // the second of the sample is over
  mix(1);
  EXPECT_FALSE(sound_.loaded(ringing));
  // One voice now: the second voice's table is kept, its samples are not.
  EXPECT_EQ(loaded_instruments(), (std::set<std::string>{"Piano"}));
}

}  // namespace
}  // namespace mk::test
