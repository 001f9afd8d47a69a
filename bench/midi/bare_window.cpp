// The peer of the start-up bench: a bare SDL program that opens what the
// app opens for its first frame (a 1280x720 window with SDL's default
// renderer, with --audio also a 48 kHz float stereo device of 128 frames
// a buffer, started), shows one cleared frame, and quits.
#include <SDL.h>

#include <cstring>

int main(int argc, char** argv) {
  const bool audio = argc > 1 && std::strcmp(argv[1], "--audio") == 0;
  if (SDL_Init(SDL_INIT_VIDEO | (audio ? SDL_INIT_AUDIO : 0)) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720, SDL_WINDOW_SHOWN);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : nullptr;
  if (!r) return 1;
  SDL_AudioDeviceID dev = 0;
  if (audio) {
    SDL_AudioSpec want{}, got{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 128;
    want.callback = [](void*, Uint8* out, int len) { std::memset(out, 0, static_cast<size_t>(len)); };
    dev = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (dev) SDL_PauseAudioDevice(dev, 0);
  }
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  SDL_PumpEvents();
  if (dev) SDL_CloseAudioDevice(dev);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
