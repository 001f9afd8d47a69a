// The desktop window and its renderer. The window may have any size; the
// layout is scaled into it (see Viewport).
#pragma once

#include <string>
#include <string_view>

#include "platform/sdl/viewport.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace mk::sdl {

struct WindowOptions {
  std::string title = "maqamkeys";
  int width = kLayoutWidth, height = kLayoutHeight;  // window points
  bool fullscreen = false;
  bool hidden = false;
  bool software = false;  // the software renderer (tests, measurements)
  bool vsync = false;     // the frame loop paces itself by default
  // Keep OpenGL even when its driver draws in software (measurements): by
  // default such a driver gives way to SDL's software renderer, which
  // redraws only the pixels that changed.
  bool gl_on_software_driver = false;
};

// Whether an OpenGL driver's name (GL_RENDERER) is one that rasterises on
// the CPU (Mesa's llvmpipe, softpipe, swrast).
bool is_software_gl_driver(std::string_view gl_renderer);

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window; false with a message in error() when it cannot.
  // SDL's video subsystem must be up.
  bool open(const WindowOptions& options);
  void close();
  bool is_open() const { return renderer_ != nullptr; }
  const std::string& error() const { return error_; }

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  // The renderer's name ("software", "opengl"...).
  std::string renderer_name() const;
  // The OpenGL driver that was found to draw in software and so was not
  // used ("" when none was).
  const std::string& software_gl_driver() const { return software_gl_; }

  // Recomputes the viewport from the window's present size.
  void update_view();
  const Viewport& view() const { return view_; }

  void set_fullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // Resizes the window (points).
  void resize(int width, int height);

  // What the renderer drew since the last present, as a new RGBA surface
  // (the caller frees it with SDL_FreeSurface); null when it cannot.
  SDL_Surface* read_back() const;
  void present();

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Viewport view_;
  bool fullscreen_ = false;
  std::string software_gl_;
  std::string error_;
};

}  // namespace mk::sdl
