/*
 * Records from the default microphone into memory and plays WAV files, both through SDL's audio
 * queues. start opens the capture device, update moves queued samples into samples_, and stop
 * writes them out as one WAV file. update must run regularly, as it also closes the output device
 * once its queue is empty. A device id of 0 means closed, and the state of recording and playback
 * rests on that.
 */
#include "platform/sdl/recorder.h"

#include <SDL.h>

#include <cstdio>


namespace mk::sdl {

namespace {

// Low byte first, as WAV wants on any machine: 0x1234 goes out as 34 12.
void put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(s, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

std::string SdlRecorder::wav_bytes(const std::vector<std::int16_t>& samples, int rate, int channels) {
  std::string s;
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  s.reserve(44 + data);
  s += "RIFF";
  // This size counts what follows it: the 44 header bytes less the 8 of "RIFF" and the size
  // itself, plus the samples.
  put32(s, 36 + data);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);  // PCM
  put16(s, static_cast<std::uint16_t>(channels));
  put32(s, static_cast<std::uint32_t>(rate));
  // Bytes per second, then bytes per sample frame: 44100 Hz mono gives 88200 and 2.
  put32(s, static_cast<std::uint32_t>(rate * channels * 2));
  put16(s, static_cast<std::uint16_t>(channels * 2));
  put16(s, 16);
  s += "data";
  put32(s, data);
  for (std::int16_t v : samples) put16(s, static_cast<std::uint16_t>(v));
  return s;
}

SdlRecorder::~SdlRecorder() {
  // A recording still running is saved here, so the storage must outlive the recorder. Both
  // devices are closed before the audio subsystem goes.
  stop();
  stop_playback();
  if (own_audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlRecorder::audio_up() {
  if (SDL_WasInit(SDL_INIT_AUDIO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // Set only when the subsystem was started here, so that the destructor does not give back a
  // reference someone else took.
  own_audio_ = true;
  return true;
}

bool SdlRecorder::has_microphone() {
  if (!audio_up()) return false;
  // -1: the driver cannot list its devices; opening one may still work.
  return SDL_GetNumAudioDevices(1) != 0;
}

bool SdlRecorder::start(const std::string& path) {
  if (capture_ != 0 || !storage_.resolve(path) || path.empty()) return false;
  if (!audio_up()) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = nullptr;  // queued: update() dequeues
  capture_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (capture_ == 0) return false;
  rate_ = have.freq;
  channels_ = have.channels;
  path_ = path;
  samples_.clear();
  // SDL opens devices paused; nothing is captured before this call.
  SDL_PauseAudioDevice(capture_, 0);
  return true;
}

void SdlRecorder::update() {
  if (capture_ != 0) {
    std::int16_t buf[4096];
    Uint32 got = 0;
    // SDL counts bytes and the buffer holds 16-bit samples, hence got / 2. The loop runs until the
    // queue is empty.
    while ((got = SDL_DequeueAudio(capture_, buf, sizeof buf)) > 0)
      samples_.insert(samples_.end(), buf, buf + got / 2);
  }
  if (output_ != 0 && SDL_GetQueuedAudioSize(output_) == 0) stop_playback();
}

void SdlRecorder::stop() {
  if (capture_ == 0) return;
  // Takes in the last queued samples first, because closing the device discards its queue.
  update();
  SDL_CloseAudioDevice(capture_);
  capture_ = 0;
  if (!storage_.write_text(path_, wav_bytes(samples_, rate_, channels_)))
    std::fprintf(stderr, "maqamkeys: take not saved: %s\n", storage_.last_error().c_str());
  samples_.clear();
  samples_.shrink_to_fit();
  path_.clear();
}

bool SdlRecorder::play(const std::string& path) {
  auto real = storage_.resolve(path);
  if (!real || !storage_.exists(path) || !audio_up()) return false;
  // Whatever was playing ends here, even if the new file is then refused.
  stop_playback();
  // A take from storage may be anything: only a sound file within the limits
  // reaches the audio device.
  std::string why;
  if (check_ && !check_(real->string(), &why)) {
    std::fprintf(stderr, "maqamkeys: take not played: %s\n", why.c_str());
    return false;
  }
  SDL_AudioSpec format{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(real->c_str(), &format, &buf, &len)) return false;
  format.callback = nullptr;
  format.userdata = nullptr;
  // SDL converts from the file's format to the device's.
  output_ = SDL_OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
  if (output_ == 0) {
    SDL_FreeWAV(buf);
    return false;
  }
  SDL_QueueAudio(output_, buf, len);
  // SDL_QueueAudio copies the samples, so the buffer can go at once.
  SDL_FreeWAV(buf);
  SDL_PauseAudioDevice(output_, 0);
  return true;
}

void SdlRecorder::stop_playback() {
  if (output_ == 0) return;
  SDL_CloseAudioDevice(output_);
  output_ = 0;
}

bool SdlRecorder::playing() const { return output_ != 0 && SDL_GetQueuedAudioSize(output_) > 0; }

}  // namespace mk::sdl
