// The SDL output on SDL's dummy driver: the callback mixes the engine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/sampler_sound.h"
#include "platform/sdl/audio_output.h"

namespace mk {
namespace {

std::atomic<float> g_peak{0};

void tap(void*, const float* out, int frames) {
  float p = g_peak.load();
  for (int i = 0; i < 2 * frames; ++i) p = std::max(p, out[i]);
  g_peak.store(p);
}

TEST(SdlOutput, CallbackMixesTheEngine) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SamplerSound sound;
  SoundId id = sound.sound("dc");
  Sample s;
  s.data.assign(480, 0.25f);
  sound.set_sample(id, s);
  SdlAudioOutput out;
  out.set_tap(&tap, nullptr);
  std::string error;
  ASSERT_TRUE(out.open(sound, {256}, &error)) << error;
  EXPECT_TRUE(out.is_open());
  EXPECT_GT(out.buffer_frames(), 0);
  EXPECT_EQ(out.rate(), 48000);
  sound.play(id, true);
  // The dummy driver's thread runs when the machine lets it: wait for the
  // mixed sound itself, with a cap far above any load (the test asserts on
  // what was mixed, never on how soon).
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (g_peak.load() < 0.2f && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The engine's output: the sound at the master gain (under the limiter's
  // ceiling, so untouched by it).
  EXPECT_FLOAT_EQ(g_peak.load(), static_cast<float>(0.25 * db_to_gain(MasterSettings{}.gain_db)));
  out.close();
  EXPECT_FALSE(out.is_open());
  // Counted after the close, which waits for a running callback: a callback
  // may run between any earlier count and the close.
  const int64_t after_close = sound.frames_mixed();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(sound.frames_mixed(), after_close);  // nothing mixes after close
}

// What the device gets stays within -1..1, whatever the engine mixed (here
// without its limiter); the samples within it pass as they are.
std::atomic<float> g_low{0}, g_high{0};
std::atomic<bool> g_inside_seen{false};

void range_tap(void*, const float* out, int frames) {
  float lo = g_low.load(), hi = g_high.load();
  for (int i = 0; i < 2 * frames; ++i) {
    lo = std::min(lo, out[i]);
    hi = std::max(hi, out[i]);
    if (out[i] == 0.5f) g_inside_seen = true;
  }
  g_low.store(lo);
  g_high.store(hi);
}

TEST(SdlOutput, TheDeviceGetsSamplesWithinOne) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SamplerSettings raw;
  raw.master.enabled = false;
  SamplerSound sound(raw);
  SoundId id = sound.sound("loud");
  Sample s;
  for (int i = 0; i < 480; ++i) s.data.push_back(i % 3 == 0 ? 2.5f : i % 3 == 1 ? -4.0f : 0.5f);
  sound.set_sample(id, s);
  SdlAudioOutput out;
  out.set_tap(&range_tap, nullptr);
  std::string error;
  ASSERT_TRUE(out.open(sound, {128}, &error)) << error;
  sound.play(id, true);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((g_high.load() < 1 || g_low.load() > -1 || !g_inside_seen) &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  out.close();
  EXPECT_EQ(g_high.load(), 1.0f);
  EXPECT_EQ(g_low.load(), -1.0f);
  EXPECT_TRUE(g_inside_seen);
}

}  // namespace
}  // namespace mk
