#include "platform/sdl/audio_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>

namespace mk {

namespace {

void alsa_quiet(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library writes its own lines to standard error for every device it
// cannot find (a machine without a sound card prints eight of them); the
// app says in one line of its own that it runs silent. SDL loads ALSA at run
// time, so its error handler is set through the same loaded library.
void quiet_alsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (!alsa) alsa = dlopen("libasound.so.2", RTLD_NOW);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(&alsa_quiet);
  // The library stays loaded: SDL uses it, and the handler lives in it.
}

// Keeps every sample within -1..1 (as std::clamp). In runs of eight of a
// fixed count, which the compiler turns into vector instructions: the
// callback runs hundreds of times a second, mostly on silence.
void clamp_to_unit(float* out, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8)
    for (int j = 0; j < 8; ++j) {
      const float v = out[i + j];
      out[i + j] = v < -1.0f ? -1.0f : (1.0f < v ? 1.0f : v);
    }
  for (; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace

bool SdlAudioOutput::open(AudioSource& engine,
                          const AudioOutputSettings& settings,
                          std::string* error) {
  close();
  quiet_alsa();
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (error) *error = std::string("SDL audio: ") + SDL_GetError();
      return false;
    }
    own_subsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = engine.rate();
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(std::clamp(settings.buffer_frames, 16, 8192));
  want.callback = &SdlAudioOutput::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  engine_ = &engine;
  // Rate, format and channels stay ours (SDL converts when the hardware
  // differs); only the buffer size may change.
  device_ = SDL_OpenAudioDevice(settings.device, 0, &want, &have,
                                SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    if (error) *error = std::string("SDL audio device: ") + SDL_GetError();
    engine_ = nullptr;
    if (own_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    own_subsystem_ = false;
    return false;
  }
  buffer_frames_ = have.samples;
  rate_ = have.freq;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioOutput::close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  engine_ = nullptr;
  if (own_subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    own_subsystem_ = false;
  }
}

void SdlAudioOutput::callback(void* user, uint8_t* stream, int len) {
  auto* self = static_cast<SdlAudioOutput*>(user);
  auto* out = reinterpret_cast<float*>(stream);
  int frames = len / static_cast<int>(2 * sizeof(float));
  self->engine_->mix(out, frames);
  clamp_to_unit(out, 2 * frames);
  if (self->tap_) self->tap_(self->tap_user_, out, frames);
}

}  // namespace mk
