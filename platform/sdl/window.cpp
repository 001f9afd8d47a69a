#include "platform/sdl/window.h"

#include <SDL.h>

#include <string_view>

namespace mk::sdl {

namespace {

// GL_RENDERER of the renderer's OpenGL context, "" when it has none.
std::string gl_driver_name(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (!r || SDL_GetRendererInfo(r, &info) != 0 || !info.name ||
      std::string_view(info.name).rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext())
    return "";
  using GetString = const unsigned char* (*)(unsigned int);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = get ? get(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

bool is_software_gl_driver(std::string_view name) {
  for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (name.find(soft) != std::string_view::npos) return true;
  return false;
}

Window::~Window() { close(); }

bool Window::open(const WindowOptions& o) {
  close();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(1, o.width), std::max(1, o.height), flags);
  if (!window_) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 180);
  // The software renderer presents through the window system's own
  // framebuffer, not through an OpenGL texture (which, without a GPU, is
  // one more software pass over every pixel).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, o.software ? "0" : "1");
  Uint32 rflags = SDL_RENDERER_TARGETTEXTURE;
  if (o.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
  software_gl_.clear();
  if (!o.software) renderer_ = SDL_CreateRenderer(window_, -1, rflags | SDL_RENDERER_ACCELERATED);
  // OpenGL on a driver that rasterises on the CPU redraws and sends every
  // pixel of every changed frame; the software renderer keeps the window's
  // pixels and redraws only what changed.
  if (const std::string gl = gl_driver_name(renderer_); !o.gl_on_software_driver && is_software_gl_driver(gl)) {
    software_gl_ = gl;
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // The software renderer always works; it is the fallback too.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, rflags | SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error_ = std::string("cannot create a renderer: ") + SDL_GetError();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  fullscreen_ = o.fullscreen;
  update_view();
  return true;
}

// The renderer goes first because it draws into the window. Its textures go with it, so their
// owners must be done by then. Nulling both makes a second call harmless.
void Window::close() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
}

std::string Window::renderer_name() const {
  SDL_RendererInfo info;
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
  return info.name ? info.name : "";
}

// Drawing needs output pixels and the mouse window points. An output of 2560 x 1440 in a 1280 x
// 720 window gives scale 2 and no bars.
void Window::update_view() {
  if (!renderer_) return;
  int ow = 0, oh = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  SDL_GetWindowSize(window_, &ww, &wh);
  view_ = Viewport::fit(ow, oh, ww, wh);
}

void Window::set_fullscreen(bool on) {
  if (!window_) return;
  // The flag changes only when SDL made the switch.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
  update_view();
}

void Window::resize(int width, int height) {
  if (!window_) return;
  SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height));
  update_view();
}

// The caller frees the surface. Call it before present(), after which the back buffer's contents
// are not defined.
SDL_Surface* Window::read_back() const {
  if (!renderer_) return nullptr;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

void Window::present() {
  if (renderer_) SDL_RenderPresent(renderer_);
}

}  // namespace mk::sdl
