/*
 * Redirects the renderer into a transparent texture and later gives that texture away. A begin()
 * is paired with an end(), and in between the renderer's target is the canvas, so drawing for the
 * window has to wait.
 */
#include "platform/sdl/canvas.h"

#include <SDL.h>

#include <algorithm>

namespace mk::sdl {

OffscreenCanvas::~OffscreenCanvas() {
  if (texture_) SDL_DestroyTexture(texture_);
}

bool OffscreenCanvas::begin(int w, int h, float density) {
  if (!renderer_) return false;
  if (texture_) SDL_DestroyTexture(texture_);
  w_ = std::clamp(w, 1, kMaxSide);
  h_ = std::clamp(h, 1, kMaxSide);
  pixel_w_ = static_cast<int>(static_cast<float>(w_) * density);
  pixel_h_ = static_cast<int>(static_cast<float>(h_) * density);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                               pixel_w_, pixel_h_);
  // The old canvas is already gone here, so a failure leaves none active and end() returns an
  // empty result.
  if (!texture_) return false;
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
  SDL_SetRenderTarget(renderer_, texture_);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  return true;
}

OffscreenCanvas::Finished OffscreenCanvas::end() {
  if (!texture_) return {};
  SDL_SetRenderTarget(renderer_, nullptr);
  Finished f{texture_, w_, h_, pixel_w_, pixel_h_};
  // Forgetting the pointer passes ownership on; otherwise the destructor or the next begin() would
  // destroy the caller's texture.
  texture_ = nullptr;
  return f;
}

}  // namespace mk::sdl
