// The off-screen transparent canvas: drawing calls made between begin() and
// end() go into a texture of its own at once (not through the frame's
// list), which then becomes a new picture.
#pragma once

struct SDL_Renderer;
struct SDL_Texture;

namespace mk::sdl {

class OffscreenCanvas {
 public:
  // The largest canvas side in layout units.
  static constexpr int kMaxSide = 8192;

  explicit OffscreenCanvas(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~OffscreenCanvas();
  OffscreenCanvas(const OffscreenCanvas&) = delete;
  OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

  // Starts a cleared canvas of w x h layout units (clamped to 1..kMaxSide)
  // at `density` pixels per unit and sends the renderer's drawing to it; a
  // canvas still open is thrown away. False when the texture cannot be made.
  bool begin(int w, int h, float density);
  bool active() const { return texture_ != nullptr; }

  struct Finished {
    SDL_Texture* texture = nullptr;  // the caller's from now on; null if none
    int w = 0, h = 0;                // layout units
    int pixel_w = 0, pixel_h = 0;
  };
  // Sends the drawing back to the window and hands over the canvas.
  Finished end();

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int w_ = 0, h_ = 0, pixel_w_ = 0, pixel_h_ = 0;
};

}  // namespace mk::sdl
