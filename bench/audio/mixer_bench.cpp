// The sampler engine side by side with OpenAL Soft (loopback device) and
// FluidSynth, in one run:
// - mixer throughput: 64 looping voices, pitches away from 1, fades in
//   progress, 10 s of 48 kHz stereo mixed offline in 256-frame blocks (the
//   voices alone, as the peers mix them; then with the master gain and
//   limiter after them, and the limiter alone, at rest and limiting);
// - interpolation quality: SNR of pure tones played at 0.9715318 and 2.0;
// - touch-to-sound latency through the command queue and the SDL callback
//   (SDL's dummy driver), over 1000 notes;
// - sound bank rendering time (against the bare synthesis of its jobs) and
//   cache loading time.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/limiter.h"
#include "audio/sample_locator.h"
#include "audio/sampler_sound.h"
#include "platform/sdl/audio_output.h"
#include "rhythm/bank_rhythms.h"
#include "soundbank/bank_builder.h"
#include "soundbank/bowed_string.h"
#include "soundbank/instrument_bank.h"
#include "soundbank/plucked_string.h"
#include "soundbank/rhythm_bank.h"

namespace fs = std::filesystem;

namespace {

// Both peers are set to this rate, and the tones below hold kRate samples, so each of them lasts
// one second.
constexpr int kRate = 48000;
// The 10 s of a run, 480000 frames, divide into exactly 1875 of these blocks. The loops that step
// by kBlock and those that count blocks therefore mix the same amount of sound.
constexpr int kBlock = 256;
constexpr int kVoices = 64;
constexpr int kSeconds = 10;

// A harmonic tone of whole periods, one second long, to loop.
std::vector<float> tone(double hz, int harmonics) {
  std::vector<float> v(kRate);
  for (int i = 0; i < kRate; ++i) {
    // Harmonic h has amplitude 1/h and is dropped once it reaches kRate / 2.5 = 19200 Hz, which
    // keeps the tone below Nyquist. Key 99 is about 2489 Hz, so its 7th harmonic (17423 Hz) stays
    // and its 8th (19912 Hz) is left out.
    double s = 0;
    for (int h = 1; h <= harmonics && h * hz < kRate / 2.5; ++h)
      s += std::sin(2 * M_PI * h * hz * i / kRate) / h;
    v[static_cast<size_t>(i)] = static_cast<float>(0.1 * s);
  }
  return v;
}

// The voices of the throughput run: notes, their pitch ratios.
struct Note {
  int key;
  double ratio;
};
// The keys run from 36 to 99 while the six ratios repeat: voice 7 gets key 43 and ratio 1.9715318.
// The three mixers build their voices from this same list.
std::vector<Note> notes() {
  std::vector<Note> n;
  const double ratios[] = {0.9715318, 1.9715318, 1.5, 0.75, 1.03, 2.0};
  for (int i = 0; i < kVoices; ++i) n.push_back({36 + i, ratios[i % 6]});
  return n;
}
// Equal temperament around key 69 at 440 Hz; twelve keys up doubles the frequency, so key 81 gives
// 880 Hz.
double key_hz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }


// ---------------------------------------------------------------------------
// Throughput.

// The voices alone (the master stage off), the same work as the peers do;
// with the master stage on, the same voices and the limiter after them.
void mix_sampler(benchmark::State& state, bool master) {
  auto ns = notes();
  std::vector<float> out(2 * kBlock);
  mk::SamplerSettings settings;
  settings.master.enabled = master;
  for (auto _ : state) {
    // Building the engine and computing 64 tones stays off the clock. A new engine per iteration
    // also makes each run start with its fades at the beginning.
    state.PauseTiming();
    mk::SamplerSound sound(settings);
    for (int i = 0; i < kVoices; ++i) {
      mk::SoundId id = sound.sound("v" + std::to_string(i));
      mk::Sample s;
      s.data = tone(key_hz(ns[i].key), 8);
      sound.set_sample(id, std::move(s));
      sound.set_pitch(id, ns[i].ratio);
      sound.play(id, true);
      // The fade lasts as long as the whole run, so the per-frame gain ramp is still moving in the
      // last block.
      sound.set_gain(id, 0.2, kSeconds * 1000.0);
    }
    state.ResumeTiming();
    for (int done = 0; done < kSeconds * kRate; done += kBlock) sound.mix(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
}
void BM_MixSampler(benchmark::State& state) { mix_sampler(state, false); }
void BM_MixSamplerWithMaster(benchmark::State& state) { mix_sampler(state, true); }

// The master stage alone over the same 10 s in the same blocks: a signal
// that never nears the ceiling (the limiter at rest), and a chord 20 dB
// over it (limiting all the time).
void BM_Limiter(benchmark::State& state) {
  // Argument 0 picks the quiet signal and 1 the loud one. The eight sines are each divided by 8,
  // so their sum stays within 1 and the level is an upper limit of the peak.
  const double level = state.range(0) ? 4.0 : 0.1;
  std::vector<float> source(2 * static_cast<size_t>(kRate));
  for (int i = 0; i < kRate; ++i) {
    double x = 0;
    // The added n shifts each partial's phase by n radians, so that they do not all start together
    // from zero.
    for (int n = 0; n < 8; ++n) x += std::sin(2 * M_PI * 110 * (n + 1) * 1.19 * i / kRate + n) / 8;
    source[2 * static_cast<size_t>(i)] = source[2 * static_cast<size_t>(i) + 1] = static_cast<float>(level * x);
  }
  std::vector<float> block(2 * kBlock);
  for (auto _ : state) {
    // A new limiter per iteration carries no gain reduction over from the run before.
    mk::Limiter limiter(mk::MasterSettings{}, kRate);
    for (int done = 0; done < kSeconds * kRate; done += kBlock) {
      // The remainder keeps a whole block inside the one-second source: the start frame is at most
      // 47743, and 256 frames from there end before 48000. For example, done = 47872 starts again
      // at frame 128. The factor 2 turns frames into interleaved floats.
      const size_t at = 2 * static_cast<size_t>(done % (kRate - kBlock));
      // The limiter works in place, so it gets a copy; otherwise the next pass over the source
      // would read sound that was already limited.
      std::copy(source.begin() + static_cast<long>(at), source.begin() + static_cast<long>(at + 2 * kBlock),
                block.begin());
      limiter.process(block.data(), kBlock);
      benchmark::DoNotOptimize(block.data());
    }
  }
}

// A loopback device renders when asked instead of at a sound card's pace, which lets the blocks be
// mixed as fast as the processor can.
void BM_MixOpenAL(benchmark::State& state) {
  ALCdevice* dev = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!dev) {
    state.SkipWithError("no OpenAL loopback device");
    return;
  }
  // Key and value pairs closed by a 0. The request for 256 mono sources leaves ample room for the
  // 64 used here.
  ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                    ALC_FLOAT_SOFT, ALC_FREQUENCY, kRate, ALC_MONO_SOURCES, 256, 0};
  ALCcontext* ctx = alcCreateContext(dev, attrs);
  alcMakeContextCurrent(ctx);
  auto ns = notes();
  std::vector<ALuint> bufs(kVoices), srcs(kVoices);
  alGenBuffers(kVoices, bufs.data());
  alGenSources(kVoices, srcs.data());
  for (int i = 0; i < kVoices; ++i) {
    // alBufferData copies the samples, so the tone may go out of scope after each turn. The
    // uploads happen once, before the timed loop.
    auto t = tone(key_hz(ns[i].key), 8);
    alBufferData(bufs[i], AL_FORMAT_MONO_FLOAT32, t.data(),
                 static_cast<ALsizei>(t.size() * sizeof(float)), kRate);
  }
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kVoices; ++i) {
      // OpenAL refuses to change the buffer of a playing source, and from the second iteration on
      // these still loop from the run before.
      alSourceStop(srcs[i]);
      alSourcei(srcs[i], AL_BUFFER, static_cast<ALint>(bufs[i]));
      alSourcei(srcs[i], AL_LOOPING, AL_TRUE);
      // Relative to the listener and at its position, a source gets no distance attenuation.
      alSourcei(srcs[i], AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(srcs[i], AL_POSITION, 0, 0, 0);
      alSourcef(srcs[i], AL_PITCH, static_cast<ALfloat>(ns[i].ratio));
      // The previous iteration's fade left the gain near 0.2.
      alSourcef(srcs[i], AL_GAIN, 1);
    }
    alSourcePlayv(kVoices, srcs.data());
    state.ResumeTiming();
    const int blocks = kSeconds * kRate / kBlock;
    // The gain falls in a straight line from 1.0 in block 0 to just above 0.2 in block 1874.
    for (int b = 0; b < blocks; ++b) {
      // The fade: the gain moves on every block (OpenAL ramps within it).
      float g = 1.0f - 0.8f * static_cast<float>(b) / blocks;
      for (int i = 0; i < kVoices; ++i) alSourcef(srcs[i], AL_GAIN, g);
      alcRenderSamplesSOFT(dev, out.data(), kBlock);
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Sources go first, because a buffer still attached to a source cannot be deleted; the context
  // is then released before it is destroyed.
  alDeleteSources(kVoices, srcs.data());
  alDeleteBuffers(kVoices, bufs.data());
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(ctx);
  alcCloseDevice(dev);
}

void BM_MixFluidSynth(benchmark::State& state) {
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_settings_t* set = new_fluid_settings();
  // The settings are made before the synth is created from them. Reverb and chorus are off so that
  // the voices are what gets timed, and the polyphony of 256 leaves room for notes that use more
  // than one voice.
  fluid_settings_setnum(set, "synth.sample-rate", kRate);
  fluid_settings_setint(set, "synth.reverb.active", 0);
  fluid_settings_setint(set, "synth.chorus.active", 0);
  fluid_settings_setint(set, "synth.polyphony", 256);
  fluid_synth_t* synth = new_fluid_synth(set);
  if (fluid_synth_sfload(synth, mk::kGeneralMidiSoundfont, 1) < 0) {
    state.SkipWithError("no soundfont");
    return;
  }
  auto ns = notes();
  std::vector<float> l(kBlock), r(kBlock);
  int voices = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fluid_synth_system_reset(synth);
    // 16 channels of 4 notes each; the pitch offset as pitch bend over a
    // 12-semitone range (so every note sits away from its key's pitch).
    for (int ch = 0; ch < 16; ++ch) {
      fluid_synth_program_change(synth, ch == 9 ? 0 : ch, 19);
      fluid_synth_pitch_wheel_sens(synth, ch, 12);
    }
    for (int i = 0; i < kVoices; ++i) {
      // Channel 9 is the General MIDI drum channel, so notes 9, 25, 41 and 57 go to channel 15
      // instead.
      int ch = i % 16 == 9 ? 15 : i % 16;
      fluid_synth_program_change(synth, ch, 19);  // church organ: sustained, looped
      double semis = 12 * std::log2(ns[i].ratio);
      // The bend is centred on 8192, and 12 semitones are 8192 steps. Ratio 1.5 is about 7.02
      // semitones and gives 12984; ratio 2.0 would give 16384, one above the 14-bit range, hence
      // the clamp.
      fluid_synth_pitch_bend(synth, ch, std::clamp(8192 + static_cast<int>(semis / 12 * 8192), 0, 16383));
      fluid_synth_noteon(synth, ch, ns[i].key, 100);
    }
    state.ResumeTiming();
    const int blocks = kSeconds * kRate / kBlock;
    for (int b = 0; b < blocks; ++b) {
      // Integer division makes the expression step down from 127 in block 0 to 28 in the last
      // block.
      int expr = 127 - (100 * b) / blocks;  // the fade, as expression
      for (int ch = 0; ch < 16; ++ch) fluid_synth_cc(synth, ch, 11, expr);
      fluid_synth_write_float(synth, kBlock, l.data(), 0, 1, r.data(), 0, 1);
    }
    // Reported beside the time, since one note may take several voices and a time means little
    // without their number.
    voices = fluid_synth_get_active_voice_count(synth);
    benchmark::DoNotOptimize(l.data());
  }
  state.counters["voices"] = voices;
  // The synth refers to its settings, so it is deleted before them.
  delete_fluid_synth(synth);
  delete_fluid_settings(set);
}

BENCHMARK(BM_MixSampler)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MixSamplerWithMaster)->Unit(benchmark::kMillisecond)->Iterations(5);
// The two arguments give the names BM_Limiter/0 and BM_Limiter/1, which main() looks up.
BENCHMARK(BM_Limiter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MixOpenAL)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MixFluidSynth)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---------------------------------------------------------------------------
// Interpolation quality.

// Signal and error power of y against the best-fitting sine of frequency
// hz (amplitude, phase and DC fitted by least squares).
std::pair<double, double> fit(const std::vector<float>& y, double hz) {
  const size_t n = y.size();
  double w = 2 * M_PI * hz / kRate;
  // Sums for the normal equations: products of the cosine, sine and constant with one another,
  // then of each with y.
  double cc = 0, ss = 0, cs = 0, c1 = 0, s1 = 0, yc = 0, ys = 0, y1 = 0;
  for (size_t i = 0; i < n; ++i) {
    double c = std::cos(w * i), s = std::sin(w * i);
    cc += c * c; ss += s * s; cs += c * s; c1 += c; s1 += s;
    yc += y[i] * c; ys += y[i] * s; y1 += y[i];
  }
  // One row per unknown (cosine part, sine part, DC), with the right-hand side in the fourth
  // column.
  double m[3][4] = {{cc, cs, c1, yc}, {cs, ss, s1, ys}, {c1, s1, double(n), y1}};
  // Elimination without row swaps. Over many periods cc and ss are each near n / 2, so the pivots
  // stay far from zero.
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) {
      double f = m[j][i] / m[i][i];
      for (int k = i; k < 4; ++k) m[j][k] -= f * m[i][k];
    }
  double x[3];
  // Back substitution starts at the last row, whose equation has a single unknown left.
  for (int i = 2; i >= 0; --i) {
    double s = m[i][3];
    for (int k = i + 1; k < 3; ++k) s -= m[i][k] * x[k];
    x[i] = s / m[i][i];
  }
  // Both are sums over the samples, not means; the length cancels when snr_db() takes their ratio.
  // The fitted DC counts as signal.
  double sig = 0, err = 0;
  for (size_t i = 0; i < n; ++i) {
    double f = x[0] * std::cos(w * i) + x[1] * std::sin(w * i) + x[2];
    sig += f * f;
    err += (y[i] - f) * (y[i] - f);
  }
  return {sig, err};
}

// SNR of y as a pure tone near hz: the frequency is fitted too (within
// 0.1 %), so that a rate rounded by the mixer counts as a pitch error
// (returned in `cents_off`) and not as noise.
double snr_db(const std::vector<float>& y, double hz, double* cents_off) {
  // A grid first (the error has many local minima), then golden section.
  double best_hz = hz, best_err = fit(y, hz).second;
  // For 1000 Hz the span is 1 Hz and a cell 0.025 Hz, so the grid tries 81 frequencies from 999 to
  // 1001 Hz.
  const double span = hz * 0.001, cell = span / 40;
  for (int k = -40; k <= 40; ++k) {
    double e = fit(y, hz + k * cell).second;
    if (e < best_err) { best_err = e; best_hz = hz + k * cell; }
  }
  // The search goes on within one cell on each side of the best grid point, where the error is
  // taken to have a single minimum.
  double a = best_hz - cell, b = best_hz + cell;
  const double g = (std::sqrt(5.0) - 1) / 2;
  double x1 = b - g * (b - a), x2 = a + g * (b - a);
  double e1 = fit(y, x1).second, e2 = fit(y, x2).second;
  // Each step shrinks the bracket to about 0.618 of its width and reuses one of the two inner
  // points, so it costs one new fit. Forty steps narrow it by a factor of more than 10^8.
  for (int it = 0; it < 40; ++it) {
    if (e1 < e2) { b = x2; x2 = x1; e2 = e1; x1 = b - g * (b - a); e1 = fit(y, x1).second; }
    else { a = x1; x1 = x2; e1 = e2; x2 = a + g * (b - a); e2 = fit(y, x2).second; }
  }
  double best = (a + b) / 2;
  auto [sig, err] = fit(y, best);
  // The 0.1 % limit of the search corresponds to about 1.7 cents, so an offset near that means the
  // fit has met its edge.
  if (cents_off) *cents_off = 1200 * std::log2(best / hz);
  return 10 * std::log10(sig / std::max(err, 1e-30));
}

// With a whole number of hertz, as quality() uses, one second holds whole periods and loops
// without a jump.
std::vector<float> sine(double hz) {
  std::vector<float> v(kRate);
  for (int i = 0; i < kRate; ++i) v[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * i / kRate));
  return v;
}

std::vector<float> ours_tone(double hz, double ratio) {
  mk::SamplerSound sound;
  mk::SoundId id = sound.sound("sine");
  mk::Sample s;
  s.data = sine(hz);
  sound.set_sample(id, std::move(s));
  sound.set_pitch(id, ratio);
  sound.play(id, true);
  std::vector<float> out(2 * kRate), left;
  sound.mix(out.data(), kRate);
  // The first 0.1 s is skipped to keep the start of the voice out of the fit. The remaining 43200
  // samples are taken from the left channel.
  for (int i = 4800; i < kRate; ++i) left.push_back(out[static_cast<size_t>(2 * i)]);
  return left;
}

// Set by openal_tone() when the resampler extension is present, so quality() prints it after its
// measurements.
std::string g_openal_resampler = "?";

std::vector<float> openal_tone(double hz, double ratio) {
  ALCdevice* dev = alcLoopbackOpenDeviceSOFT(nullptr);
  ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                    ALC_FLOAT_SOFT, ALC_FREQUENCY, kRate, 0};
  ALCcontext* ctx = alcCreateContext(dev, attrs);
  alcMakeContextCurrent(ctx);
  // This query needs a current context, so it comes after alcMakeContextCurrent.
  if (alIsExtensionPresent("AL_SOFT_source_resampler")) {
    ALint def = alGetInteger(AL_DEFAULT_RESAMPLER_SOFT);
    g_openal_resampler = alGetStringiSOFT(AL_RESAMPLER_NAME_SOFT, def);
  }
  ALuint buf, src;
  alGenBuffers(1, &buf);
  alGenSources(1, &src);
  auto t = sine(hz);
  alBufferData(buf, AL_FORMAT_MONO_FLOAT32, t.data(), static_cast<ALsizei>(t.size() * sizeof(float)), kRate);
  alSourcei(src, AL_BUFFER, static_cast<ALint>(buf));
  alSourcei(src, AL_LOOPING, AL_TRUE);
  alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(src, AL_PITCH, static_cast<ALfloat>(ratio));
  alSourcePlay(src);
  std::vector<float> out(2 * kRate), left;
  alcRenderSamplesSOFT(dev, out.data(), kRate);
  // The same skip as in ours_tone(), so both fits work on equally many samples.
  for (int i = 4800; i < kRate; ++i) left.push_back(out[static_cast<size_t>(2 * i)]);
  alDeleteSources(1, &src);
  alDeleteBuffers(1, &buf);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(ctx);
  alcCloseDevice(dev);
  return left;
}

void quality() {
  std::printf("\nInterpolation quality: SNR of a pure tone (dB, higher is better)\n");
  std::printf("%-8s %-10s %10s %10s %14s %14s\n", "tone Hz", "pitch", "ours", "OpenAL",
              "ours cents", "OpenAL cents");
  for (double hz : {440.0, 1000.0, 5000.0, 10000.0}) {
    for (double r : {0.9715318, 2.0}) {
      // The limit itself is allowed: 10000 Hz at pitch 2.0 gives exactly 20000 and is measured.
      if (hz * r > 20000) continue;
      double ca = 0, cb = 0;
      // The tone is expected at the source frequency times the pitch, for example 971.5318 Hz for
      // 1000 Hz.
      double a = snr_db(ours_tone(hz, r), hz * r, &ca);
      double b = snr_db(openal_tone(hz, r), hz * r, &cb);
      std::printf("%-8.0f %-10.7g %10.1f %10.1f %14.4f %14.4f\n", hz, r, a, b, ca, cb);
    }
  }
  std::printf("OpenAL Soft default resampler: %s\n", g_openal_resampler.c_str());
}

// ---------------------------------------------------------------------------
// Latency: play() to the callback that carries the note's first frame.

struct Probe {
  // Set by the measuring thread before a note and cleared by the callback once it has heard it;
  // this flag hands the other two fields over.
  std::atomic<bool> armed{false};
  std::atomic<int64_t> seen_ns{0};
  std::atomic<int> offset{0};
};

void tap(void* user, const float* out, int frames) {
  auto* p = static_cast<Probe*>(user);
  if (!p->armed.load(std::memory_order_acquire)) return;
  for (int i = 0; i < frames; ++i) {
    // The click's first frame is 1.0 and the rest is silence, so the half-way threshold finds the
    // frame where the note begins.
    if (out[2 * i] > 0.5f) {
      p->offset.store(i, std::memory_order_relaxed);
      p->seen_ns.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                       std::memory_order_release);
      // Cleared last and with release order: a thread that reads false with acquire also sees the
      // time and offset stored above.
      p->armed.store(false, std::memory_order_release);
      return;
    }
  }
}

void latency() {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  mk::SamplerSound sound;
  mk::SoundId click = sound.sound("click");
  mk::Sample s;
  // One full-scale frame followed by 63 silent ones, so a voice ends soon and cannot trigger the
  // probe for the next note.
  s.data.assign(64, 0.0f);
  s.data[0] = 1.0f;
  sound.set_sample(click, std::move(s));
  // The sound and the probe are declared before the output, so they outlive it and the callback's
  // pointers stay valid.
  Probe probe;
  mk::SdlAudioOutput out;
  out.set_tap(&tap, &probe);
  std::string error;
  if (!out.open(sound, {256}, &error)) {
    std::printf("\nLatency: no SDL audio (%s)\n", error.c_str());
    return;
  }
  // The fixed seed repeats the same waits in each run. Their 2 to 17 ms spread places the notes at
  // varied points of the 5.33 ms callback period.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> wait_us(2000, 17000);
  std::vector<double> ms;
  for (int n = 0; n < 1000; ++n) {
    std::this_thread::sleep_for(std::chrono::microseconds(wait_us(rng)));
    // Armed before play(), since the callback may mix the note before play() has returned.
    probe.armed.store(true, std::memory_order_release);
    auto t0 = std::chrono::steady_clock::now();
    sound.play(click, false);
    while (probe.armed.load(std::memory_order_acquire)) {
      // Gives up after a second, so a stalled device cannot hang the run; the note is then left
      // out of the figures.
      if (std::chrono::steady_clock::now() - t0 > std::chrono::seconds(1)) break;
      std::this_thread::yield();
    }
    if (probe.armed) continue;
    int64_t seen = probe.seen_ns.load();
    // The tick difference is read as nanoseconds, and the note's place within the block is added:
    // frame 128 adds 2.67 ms.
    double d = (seen - t0.time_since_epoch().count()) / 1e6 +
               probe.offset.load() * 1000.0 / kRate;
    ms.push_back(d);
    sound.update();
  }
  out.close();
  std::sort(ms.begin(), ms.end());
  double buf_ms = out.buffer_frames() * 1000.0 / kRate;
  // Needs the sorted list. With 1000 notes, p = 0.99 picks index 989 and the median index 499; an
  // empty list gives 0.
  auto pct = [&](double p) { return ms.empty() ? 0 : ms[static_cast<size_t>(p * (ms.size() - 1))]; };
  std::printf("\nTouch-to-sound latency over %zu notes, SDL dummy driver, buffer %d frames (%.2f ms)\n",
              ms.size(), 256, 256 * 1000.0 / kRate);
  std::printf("  play() to the callback carrying the first frame: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
              pct(0.5), pct(0.99), ms.empty() ? 0 : ms.back());
  std::printf("  plus one buffer of output before the device plays it: median %.2f ms, p99 %.2f ms\n",
              pct(0.5) + buf_ms, pct(0.99) + buf_ms);
}

// ---------------------------------------------------------------------------
// Sound bank: first start (render) and later starts (load from the cache).

// The peer of the bank render: the same jobs synthesized once each, as they
// come out of FluidSynth and the models (no tuning, shaping, levelling or
// files), on as many threads.
double plain_synthesis_seconds(const std::vector<mk::RenderJob>& jobs, int threads) {
  auto t0 = std::chrono::steady_clock::now();
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // Each thread has a renderer of its own, so no synth is shared between threads.
    mk::FluidRenderer renderer(kRate);
    std::string error;
    if (!renderer.load(mk::kGeneralMidiSoundfont, &error)) return;
    std::vector<float> out;
    // The atomic increment hands each index to one thread, and a worker stops at the first index
    // past the end. Threads that get short jobs simply take more of them.
    for (size_t i; (i = next++) < jobs.size();) {
      const mk::RenderJob& j = jobs[i];
      // Looping sounds are synthesized at twice their length.
      const double seconds = j.shape == mk::Shape::kLoop ? 2 * j.length : j.length;
      if (j.synth == mk::Synth::kPluckedString) mk::render_plucked(j, kRate, seconds, 0, &out);
      else if (j.synth == mk::Synth::kBowedString) mk::render_bowed(j, kRate, seconds, 0, &out);
      else renderer.render(j, seconds, 0, &out);
    }
  };
  std::vector<std::thread> pool;
  // Counting starts at 1 because the calling thread works too: four threads means three started
  // here.
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void bank() {
  fs::path dir = fs::temp_directory_path() / ("mk_bench_bank_" + std::to_string(::getpid()));
  // Leftovers under the same name would let the builder find sounds already there, and this is to
  // time a first start.
  fs::remove_all(dir);
  auto t0 = std::chrono::steady_clock::now();
  // What the first start renders: the instruments, the jingles, the rhythms.
  mk::BankBuilder builder({dir.string()}, mk::full_bank_jobs(mk::bank_rhythms()));
  bool ok = builder.run();
  double render = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("\nSound bank: %zu sounds rendered in %.2f s (%s, %u hardware threads)\n",
              builder.jobs().size(), render, ok ? "ok" : builder.error().c_str(),
              std::thread::hardware_concurrency());
  // One thread fewer than the hardware has, within 1 to 8: 16 gives 8, and an unknown count,
  // reported as 0, gives 1.
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 8);
  double plain = plain_synthesis_seconds(builder.jobs(), threads);
  std::printf("  the same jobs synthesized once each, nothing else: %.2f s (the render is %.2fx)\n",
              plain, render / std::max(plain, 1e-9));
  t0 = std::chrono::steady_clock::now();
  // A new builder, as a later start would make; the time includes putting its job list together.
  bool fresh = mk::BankBuilder({dir.string()}, mk::full_bank_jobs(mk::bank_rhythms())).up_to_date();
  double check = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("  stamp check on a later start: %.1f ms (%s)\n", check * 1000,
              fresh ? "up to date" : "stale");
  // The first pass loads 26 sounds, the 25 piano keys and the logo jingle; the second loads each
  // job of the bank. Each pass has its own engine, so nothing is already in memory.
  for (int which = 0; which < 2; ++which) {
    mk::SamplerSound sound({}, mk::SampleLocator({(dir / "user").string(), dir.string()}).source());
    t0 = std::chrono::steady_clock::now();
    int count = 0;
    if (which == 0) {
      for (int k = 0; k < 25; ++k, ++count) sound.sound("Piano" + std::to_string(k));
      sound.sound("jingle_logo");
      ++count;
    } else {
      for (const auto& j : builder.jobs()) sound.sound(j.name), ++count;
    }
    // Loading goes on in the background after sound() returns, so the clock is read after this
    // wait.
    sound.wait_loaded(60000);
    double load = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("  loading %d sounds from the cache: %.1f ms\n", count, load * 1000);
  }
  uintmax_t bytes = 0;
  for (const auto& e : fs::directory_iterator(dir)) bytes += e.is_regular_file() ? e.file_size() : 0;
  std::printf("  cache size: %.1f MB\n", bytes / 1e6);
  fs::remove_all(dir);
}

// Prints the usual console table and also keeps each time by benchmark name, for the comparisons
// in main(). Runs that reported an error are not kept.
class Collect : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (!r.error_occurred) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  // The values are milliseconds because the benchmarks above are all registered with that unit.
  std::map<std::string, double> ms;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Finds a time by the start of its name, as the library appends the iteration count. The map is
  // sorted, so "BM_MixSampler" meets the plain run before the one with the master stage.
  auto get = [&](const char* prefix) {
    for (const auto& [name, v] : reporter.ms)
      if (name.rfind(prefix, 0) == 0) return v;
    // A benchmark that was filtered out or failed counts as 0, which is why the divisions below
    // have a lower limit.
    return 0.0;
  };
  double ours = get("BM_MixSampler"), al = get("BM_MixOpenAL"), fl = get("BM_MixFluidSynth");
  std::printf("\nMixer throughput, %d voices, %d s of 48 kHz stereo:\n", kVoices, kSeconds);
  std::printf("  ours %.1f ms (%.0fx real time); OpenAL Soft %.1f ms (%.2fx ours); "
              "FluidSynth %.1f ms (%.2fx ours)\n",
              ours, kSeconds * 1000 / std::max(ours, 1e-9), al, al / std::max(ours, 1e-9), fl,
              fl / std::max(ours, 1e-9));
  // 1875 blocks, so milliseconds * 1000 / blocks is microseconds per block: a run of 15 ms comes
  // to 8 us.
  const double blocks = static_cast<double>(kSeconds) * kRate / kBlock;
  const double rest = get("BM_Limiter/0"), limiting = get("BM_Limiter/1");
  std::printf("\nMaster stage per %d-frame block (%.2f ms of sound), 48 kHz stereo:\n", kBlock,
              kBlock * 1000.0 / kRate);
  std::printf("  the mixer's %d voices %.2f us; with the master stage %.2f us\n", kVoices, ours * 1000 / blocks,
              get("BM_MixSamplerWithMaster") * 1000 / blocks);
  std::printf("  the limiter alone: at rest %.2f us, limiting %.2f us (%.1f%% of the mixer's block)\n",
              rest * 1000 / blocks, limiting * 1000 / blocks, 100 * limiting / std::max(ours, 1e-9));
  quality();
  latency();
  // Setting the variable to any value, even an empty one, skips the bank render.
  if (!std::getenv("MK_BENCH_NO_BANK")) bank();
  return 0;
}
