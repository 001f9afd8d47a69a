#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "audio/sampler_sound.h"

namespace mk {
namespace {

// Has to equal the rate of a default SamplerSettings, since the tests turn milliseconds into frame
// indices with it.
constexpr int kRate = 48000;

// The voices' sum as the mixer makes it, before the master gain and the
// limiter (tests/audio/limiter_test.cpp has those).
SamplerSettings voices_only() {
  SamplerSettings s;
  s.master.enabled = false;
  return s;
}

// Leaves the loop fields at their defaults, with which a looped play repeats the whole sample.
Sample mono(std::vector<float> v) {
  Sample s;
  s.channels = 1;
  s.data = std::move(v);
  return s;
}

// Looped, this reads the same at every position, so the output is simply the value times the gain,
// and every ramp or fade can be read straight off it.
Sample constant(float value, int frames) {
  return mono(std::vector<float>(static_cast<size_t>(frames), value));
}

// x[i] = i * step: cubic interpolation reproduces a straight line exactly.
Sample ramp(int frames, float step) {
  std::vector<float> v(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) v[static_cast<size_t>(i)] = i * step;
  return mono(std::move(v));
}

class Engine : public ::testing::Test {
 protected:
  SamplerSound sound_{voices_only()};

  // Registers the name first, because set_sample() needs the id. The engine here has no sample
  // source, so this call is what gives the sound its data.
  SoundId with(const std::string& name, Sample s) {
    SoundId id = sound_.sound(name);
    sound_.set_sample(id, std::move(s));
    return id;
  }

  // Left channel of `frames` mixed frames, mixed in blocks of `block`.
  std::vector<float> render(int frames, int block = 256) {
    // The engine keeps its state between calls: a second render() goes on at the frame where the
    // last one stopped.
    std::vector<float> left;
    std::vector<float> buf(static_cast<size_t>(2 * block));
    for (int done = 0; done < frames; done += block) {
      // The last block is cut short so that exactly `frames` frames pass in the engine; a full
      // block would move fades and positions too far for the next render().
      int n = std::min(block, frames - done);
      sound_.mix(buf.data(), n);
      for (int i = 0; i < n; ++i) left.push_back(buf[static_cast<size_t>(2 * i)]);
    }
    return left;
  }
};

TEST_F(Engine, FadeIsLinearAndEndsOnTime) {
  SoundId id = with("dc", constant(1.0f, 1000));
  sound_.play(id, true);
  sound_.set_gain(id, 0.0, 1000);
  auto out = render(2 * kRate);
  // Linear: half way at 500 ms, zero from 1000 ms on (within one buffer).
  EXPECT_NEAR(out[kRate / 2], 0.5f, 1e-3);
  int first_zero = -1;
  for (int i = 0; i < static_cast<int>(out.size()); ++i)
    if (out[static_cast<size_t>(i)] == 0.0f) { first_zero = i; break; }
  // The tolerance is one block of render(), as the fade may come to rest on a block boundary.
  EXPECT_NEAR(first_zero, kRate, 256);
  for (int i = first_zero; i < static_cast<int>(out.size()); ++i)
    ASSERT_EQ(out[static_cast<size_t>(i)], 0.0f) << i;
  EXPECT_EQ(sound_.gain(id), 0.0);
  EXPECT_TRUE(sound_.playing(id));  // a faded loop still runs
}

// After 500 ms of a 1000 ms fade from 1 to 0 the gain is 0.5. The new fade runs from there to 1 in
// 500 ms, so 250 ms later it must read 0.75; starting from 0 or 1 instead would give 0.5 or 1.
TEST_F(Engine, NewFadeStartsWhereTheRunningOneIs) {
  SoundId id = with("dc", constant(1.0f, 1000));
  sound_.play(id, true);
  sound_.set_gain(id, 0.0, 1000);
  render(kRate / 2);
  EXPECT_NEAR(sound_.gain(id), 0.5, 1e-6);
  sound_.set_gain(id, 1.0, 500);
  // The one extra frame is the first after the fade's 24000 frames, so out.back() reads the full
  // gain.
  auto out = render(kRate / 2 + 1);
  EXPECT_NEAR(out[kRate / 4], 0.75f, 1e-3);
  EXPECT_NEAR(sound_.gain(id), 1.0, 1e-9);
  EXPECT_FLOAT_EQ(out.back(), 1.0f);
}

TEST_F(Engine, PitchIsPlaybackRate) {
  for (double ratio : {2.0, 0.5, 0.9715318, 1.0 + 0.9715318}) {
    SCOPED_TRACE(ratio);
    SamplerSound sound{voices_only()};
    SoundId id = sound.sound("ramp");
    const int n = 4800;
    sound.set_sample(id, ramp(n, 1.0f / n));
    sound.set_pitch(id, ratio);
    sound.play(id, false);
    std::vector<float> buf(2 * 3 * n);
    sound.mix(buf.data(), 3 * n);
    int last = 0;
    for (int k = 0; k < 3 * n; ++k) {
      float y = buf[static_cast<size_t>(2 * k)];
      // (Before the first and past the last frame the sample reads as 0.)
      if (k * ratio >= 1 && k * ratio < n - 2) {
        ASSERT_NEAR(y, k * ratio / n, 2e-6) << k;
      }
      if (y != 0.0f) last = k;
    }
    // The one-shot ends when it runs off the sample's end.
    EXPECT_NEAR(last, (n - 1) / ratio, 1.0);
    sound.update();
    EXPECT_FALSE(sound.playing(id));
  }
}

TEST_F(Engine, LoopIsSampleExact) {
  // The whole sample loops, or only its loop region after the first pass.
  struct Case { int64_t start, end; };
  for (Case c : {Case{0, 0}, Case{30, 70}}) {
    SCOPED_TRACE(c.start);
    SamplerSound sound{voices_only()};
    std::vector<float> v(100);
    for (int i = 0; i < 100; ++i) v[static_cast<size_t>(i)] = (i + 1) / 1000.0f;
    Sample s = mono(v);
    s.loop_start = c.start;
    s.loop_end = c.end;
    int64_t ls = s.loop_begin(), le = s.loop_finish();
    SoundId id = sound.sound("loop");
    sound.set_sample(id, s);
    sound.play(id, true);
    std::vector<float> buf(2 * 2000);
    sound.mix(buf.data(), 1000);
    sound.mix(buf.data() + 2000, 1000);
    for (int64_t k = 0; k < 2000; ++k) {
      int64_t j = k < le ? k : ls + (k - le) % (le - ls);
      ASSERT_EQ(buf[static_cast<size_t>(2 * k)], v[static_cast<size_t>(j)]) << k;
    }
    EXPECT_TRUE(sound.playing(id));
  }
}

// A stopped sound no longer counts as playing straight away, yet its voice is still mixed while it
// ramps down. The ramp must be done within 5 ms, or 240 frames, and with blocks of 100 that limit
// lies inside the third block.
TEST_F(Engine, StopEndsWithinTheRamp) {
  SoundId id = with("dc", constant(1.0f, 1000));
  sound_.play(id, true);
  render(300);
  sound_.stop(id);
  EXPECT_FALSE(sound_.playing(id));
  auto out = render(1000, 100);
  const int five_ms = kRate * 5 / 1000;
  for (int i = 1; i < five_ms; ++i) ASSERT_LE(out[i], out[i - 1]);
  EXPECT_GT(out[0], 0.5f);  // a ramp, not a cut
  for (int i = five_ms; i < 1000; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0.0f);
  EXPECT_EQ(sound_.active_voices(), 0);
}

TEST_F(Engine, RestartAfterAFadedReleaseDoesNotBlip) {
  // A released note faded to silence, then the key again: stop, gain back
  // up at once, start. The instance going out must stay silent.
  SoundId id = with("dc", constant(1.0f, 1000));
  sound_.play(id, true);
  // The fade takes 480 frames, so after 1024 the instance is silent when it is stopped.
  sound_.set_gain(id, 0.0, 10);
  render(1024);
  sound_.stop(id);
  sound_.set_gain(id, 1.0, 0);
  sound_.play(id, true);
  auto out = render(512);
  // If the outgoing instance followed the gain back up, its stop ramp would add to the new one and
  // the sum would exceed 1.
  for (float y : out) ASSERT_FLOAT_EQ(y, 1.0f);
}

TEST_F(Engine, StopAllEndsEverySound) {
  SoundId a = with("a", constant(0.25f, 100));
  SoundId b = with("b", constant(0.25f, 100));
  sound_.play(a, true);
  sound_.play(b, true);
  // A second instance of the same sound: stop_all() has to end both, not just the latest.
  sound_.play(b, true);
  render(256);
  sound_.stop_all();
  EXPECT_FALSE(sound_.playing(a));
  EXPECT_FALSE(sound_.playing(b));
  auto out = render(512);
  EXPECT_EQ(out.back(), 0.0f);
  EXPECT_EQ(sound_.active_voices(), 0);
}

TEST_F(Engine, GainAndPitchActOnThePlayingInstanceAndTheNextStart) {
  SoundId id = with("r", ramp(48000, 1.0f / 48000));
  sound_.play(id, false);
  render(256);
  sound_.set_gain(id, 0.5, 0);
  sound_.set_pitch(id, 2.0);
  render(256);  // the pitch glides over this block
  auto out = render(256);
  // Slope now: gain 0.5 times 2 frames of the ramp per output frame.
  EXPECT_NEAR(out[101] - out[100], 0.5 * 2.0 / 48000, 1e-7);
  EXPECT_EQ(sound_.pitch(id), 2.0);
  EXPECT_EQ(sound_.gain(id), 0.5);

  sound_.stop(id);
  // Lets the stop ramp of the old instance run out, so that the next render holds the new instance
  // alone.
  render(512);
  sound_.play(id, false);
  out = render(256);
  // Frame 10 at pitch 2 reads position 20, at half gain. A new start has its pitch from the first
  // frame; a glide up from 1 would have read an earlier position.
  EXPECT_NEAR(out[10], 0.5 * 20 / 48000.0, 1e-7);
}

TEST_F(Engine, PitchChangeKeepsTheWaveContinuous) {
  // A tone whose pitch jumps: no sample-to-sample step larger than the
  // tone's own steepest one at the higher rate.
  const int n = 48000;
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = std::sin(2 * M_PI * 440 * i / kRate);
  SoundId id = with("sine", mono(v));
  sound_.play(id, true);
  std::vector<float> out = render(1000);
  sound_.set_pitch(id, 1.5);
  auto after = render(2000);
  // Joined into one run, so that the step across the pitch change itself is checked too.
  out.insert(out.end(), after.begin(), after.end());
  // The steepest step of a sine is 2 pi f / rate: at 660 Hz about 0.0864, with 1 % to spare.
  float max_step = 2 * M_PI * 440 * 1.5 / kRate * 1.01;
  for (size_t i = 1; i < out.size(); ++i)
    ASSERT_LE(std::fabs(out[i] - out[i - 1]), max_step) << i;
}

TEST_F(Engine, SixtyFourVoicesMixWithoutDroppingOne) {
  std::vector<SoundId> ids;
  for (int i = 0; i < 64; ++i) {
    ids.push_back(with("v" + std::to_string(i), constant(1.0f / 128, 100)));
    sound_.play(ids.back(), true);
  }
  auto out = render(512);
  // 64 voices of 1/128 add up to exactly 0.5, and each dropped one would take 1/128 away.
  EXPECT_FLOAT_EQ(out.back(), 0.5f);
  EXPECT_EQ(sound_.active_voices(), 64);
  for (SoundId id : ids) EXPECT_TRUE(sound_.playing(id));
}

TEST_F(Engine, OneVoiceTooManyStealsTheQuietest) {
  std::vector<SoundId> ids;
  for (int i = 0; i < 64; ++i) {
    ids.push_back(with("v" + std::to_string(i), constant(1.0f / 128, 100)));
    sound_.play(ids.back(), true);
  }
  // The voice stays active at gain 0, so all 64 places are still taken when the next sound starts.
  sound_.set_gain(ids[10], 0.0, 0);  // a released, faded-out note
  render(256);
  SoundId extra = with("extra", constant(1.0f / 128, 100));
  sound_.play(extra, true);
  auto out = render(512);
  sound_.update();
  EXPECT_FALSE(sound_.playing(ids[10]));
  EXPECT_TRUE(sound_.playing(extra));
  // The 63 audible voices and the new one make 64/128. Had an audible voice been stolen, the sum
  // would be 63/128.
  EXPECT_FLOAT_EQ(out.back(), 64.0f / 128);
  EXPECT_EQ(sound_.active_voices(), 64);

  // Among equals the oldest goes.
  SoundId more = with("more", constant(1.0f / 128, 100));
  sound_.play(more, true);
  render(512);
  sound_.update();
  EXPECT_FALSE(sound_.playing(ids[0]));
  EXPECT_TRUE(sound_.playing(ids[1]));
}

TEST_F(Engine, PauseHoldsThePlaceAndResumeGoesOn) {
  SoundId id = with("r", ramp(48000, 1.0f / 48000));
  InstanceId inst = sound_.play(id, false);
  render(1000);
  sound_.pause(inst);
  auto held = render(2000);
  EXPECT_EQ(held.back(), 0.0f);
  EXPECT_TRUE(sound_.playing(id));  // paused counts as playing
  sound_.resume(inst);
  auto out = render(1000);
  // Went on from where it stopped: the pause ramp moved it a few frames only.
  float pos = out.back() * 48000;
  EXPECT_GT(pos, 1999);
  EXPECT_LT(pos, 2000 + 2 * 0.003 * kRate + 2);
}

TEST_F(Engine, UnknownOrEmptySoundIsSilent) {
  SoundId id = sound_.sound("nothing");
  InstanceId inst = sound_.play(id, false);
  // A registered sound without a sample still gets an instance, which ends by itself; only ids
  // that were not handed out give kNoInstance.
  EXPECT_NE(inst, kNoInstance);
  auto out = render(256);
  EXPECT_EQ(out.back(), 0.0f);
  sound_.update();
  EXPECT_FALSE(sound_.playing(id));
  EXPECT_EQ(sound_.play(1234, false), kNoInstance);
  EXPECT_EQ(sound_.play(kNoSound, false), kNoInstance);
  // Bad values are refused or clamped, never applied as such.
  SoundId dc = with("dc", constant(1.0f, 100));
  // The gain is clamped to 1 and takes effect without a fade; the NaN pitch below is refused,
  // which leaves the pitch at 1.
  sound_.set_gain(dc, 7.0, -3);
  sound_.set_pitch(dc, std::nan(""));
  sound_.play(dc, true);
  EXPECT_FLOAT_EQ(render(256).back(), 1.0f);
  EXPECT_EQ(sound_.pitch(dc), 1.0);
}

TEST(EngineLoading, InstanceStartedBeforeItsSampleBeginsWhenItArrives) {
  std::atomic<bool> release{false};
  SampleSource source = [&](const std::string& name, int, Sample* out) {
    while (!release.load()) std::this_thread::yield();
    if (name != "late") return false;
    *out = constant(0.5f, 100);
    return true;
  };
  SamplerSound sound(voices_only(), source);
  SoundId late = sound.sound("late");
  SoundId gone = sound.sound("gone");
  sound.play(late, true);
  sound.play(gone, false);
  std::vector<float> buf(512);
  sound.mix(buf.data(), 256);
  EXPECT_EQ(buf[0], 0.0f);
  EXPECT_TRUE(sound.playing(late));
  release = true;
  ASSERT_TRUE(sound.wait_loaded(5000));
  sound.mix(buf.data(), 256);
  EXPECT_FLOAT_EQ(buf[0], 0.5f);
  sound.update();
  EXPECT_TRUE(sound.loaded(late));
  EXPECT_FALSE(sound.loaded(gone));
  EXPECT_FALSE(sound.playing(gone));
}

TEST_F(Engine, SixteenBitSamplesPlayAtTheirValuesInHalfTheMemory) {
  // A 16-bit ramp: cubic interpolation reproduces it exactly, scaled.
  Sample s;
  for (int i = 0; i < 4800; ++i) s.pcm16.push_back(static_cast<int16_t>(i * 6 - 14400));
  ASSERT_TRUE(s.is_pcm16());
  EXPECT_EQ(s.frames(), 4800);
  EXPECT_EQ(s.bytes(), 4800u * 2);
  SoundId id = with("ramp16", s);
  sound_.set_pitch(id, 0.5);
  sound_.play(id, false);
  auto out = render(4000);
  for (int k = 4; k < 4000; ++k)
    ASSERT_NEAR(out[static_cast<size_t>(k)], (k * 0.5 * 6 - 14400) / 32768.0, 1e-6) << k;
  EXPECT_EQ(sound_.sample_bytes(), 4800u * 2);
}

// The loads a SampleSource was asked for, by name.
struct CountingSource {
  std::shared_ptr<std::map<std::string, int>> loads = std::make_shared<std::map<std::string, int>>();
  SampleSource source() {
    auto counts = loads;
    return [counts](const std::string& name, int, Sample* out) {
      ++(*counts)[name];
      out->pcm16.assign(kRate, 1000);  // a second of DC
      return true;
    };
  }
};

TEST(EngineMemory, ASoundNoLongerKeptGivesItsSamplesBackOnceNothingPlaysIt) {
  CountingSource counting;
  SamplerSound sound(voices_only(), counting.source());
  SoundId a = sound.sound("Aud3"), b = sound.sound("Kanoon3");
  ASSERT_TRUE(sound.wait_loaded(5000));
  EXPECT_EQ(sound.sample_bytes(), 2u * kRate * 2);
  std::vector<float> buf(2 * 256);
  auto mix_until_quiet = [&] {
    for (int i = 0; i < 400; ++i) sound.mix(buf.data(), 256);
    sound.update();  // the end is reported: the samples are released
    sound.mix(buf.data(), 256);
    sound.update();  // the mixer gave them back
  };

  // Still ringing when released: it plays on to its end, then goes.
  sound.play(a, false);
  sound.mix(buf.data(), 256);
  sound.keep_loaded(a, false);
  sound.mix(buf.data(), 256);
  EXPECT_NEAR(buf[0], 1000 / 32768.0, 1e-6);
  EXPECT_TRUE(sound.loaded(a));
  mix_until_quiet();
  EXPECT_FALSE(sound.loaded(a));
  EXPECT_TRUE(sound.loaded(b));
  EXPECT_EQ(sound.sample_bytes(), 1u * kRate * 2);

  // Kept again: it loads again and plays.
  sound.keep_loaded(a, true);
  ASSERT_TRUE(sound.wait_loaded(5000));
  EXPECT_TRUE(sound.loaded(a));
  EXPECT_EQ((*counting.loads)["Aud3"], 2);

  // A start of a released sound waits for its samples and then sounds.
  sound.keep_loaded(b, false);
  EXPECT_FALSE(sound.loaded(b));
  sound.play(b, true);
  ASSERT_TRUE(sound.wait_loaded(5000));
  sound.mix(buf.data(), 256);
  EXPECT_NEAR(buf[0], 1000 / 32768.0, 1e-6);
  EXPECT_EQ((*counting.loads)["Kanoon3"], 2);
  sound.stop(b);
  mix_until_quiet();
  EXPECT_FALSE(sound.loaded(b));
}

TEST(EngineThreads, CommandsFromOneThreadWhileAnotherMixes) {
  SamplerSound sound{voices_only()};
  std::vector<SoundId> ids;
  for (int i = 0; i < 30; ++i) {
    ids.push_back(sound.sound("s" + std::to_string(i)));
    sound.set_sample(ids.back(), constant(0.01f, 200 + i));
  }
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<float> buf(2 * 128);
    while (!done.load()) sound.mix(buf.data(), 128);
  });
  unsigned r = 1;
  for (int i = 0; i < 20000; ++i) {
    r = r * 1103515245u + 12345u;
    SoundId id = ids[(r >> 8) % ids.size()];
    switch ((r >> 20) % 6) {
      case 0: sound.play(id, (r & 1) != 0); break;
      case 1: sound.stop(id); break;
      case 2: sound.set_gain(id, ((r >> 4) % 100) / 100.0, (r >> 12) % 50); break;
      case 3: sound.set_pitch(id, 0.5 + ((r >> 4) % 100) / 50.0); break;
      case 4: sound.pause(static_cast<InstanceId>((r >> 4) % 2000)); break;
      case 5: sound.resume(static_cast<InstanceId>((r >> 4) % 2000)); break;
    }
  }
  sound.stop_all();
  for (SoundId id : ids) EXPECT_FALSE(sound.playing(id));
  done = true;
  audio.join();
}

}  // namespace
}  // namespace mk
