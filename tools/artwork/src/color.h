// Colours of the artwork: one palette for every picture of the app.
#pragma once

#include <cstdint>

namespace mk::art {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;

  constexpr Rgba alpha(double na) const { return {r, g, b, na}; }
  // Linear mix towards `o` by t (0 keeps this colour, 1 gives `o`).
  constexpr Rgba mix(const Rgba& o, double t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
  }
  constexpr Rgba lighter(double t) const { return mix({1, 1, 1, a}, t); }
  constexpr Rgba darker(double t) const { return mix({0, 0, 0, a}, t); }
};

constexpr Rgba hex(std::uint32_t rgb, double a = 1) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
}

// Ebony and walnut for the body, brass for frames and printing, ivory keys,
// emerald for "on / played", ruby for recording.
namespace pal {
constexpr Rgba ebony = hex(0x120c09);
constexpr Rgba ebony2 = hex(0x1f1510);
constexpr Rgba wood = hex(0x3b2618);
constexpr Rgba wood2 = hex(0x5b3a23);
constexpr Rgba woodhi = hex(0x80573a);
constexpr Rgba brass = hex(0xc99a45);
constexpr Rgba brasshi = hex(0xf4da92);
constexpr Rgba brasslo = hex(0x7a561e);
constexpr Rgba ivory = hex(0xf8f1e0);
constexpr Rgba ivory2 = hex(0xe7dcc2);
constexpr Rgba ivorylo = hex(0xb8a988);
constexpr Rgba ink = hex(0x22170f);
constexpr Rgba cream = hex(0xf3e5c2);
constexpr Rgba muted = hex(0xb0976f);
constexpr Rgba emerald = hex(0x1ea872);
constexpr Rgba emeraldhi = hex(0x86f0c4);
constexpr Rgba emeraldlo = hex(0x0b5f3f);
constexpr Rgba ruby = hex(0xd23c32);
constexpr Rgba rubyhi = hex(0xff9a80);
constexpr Rgba rubylo = hex(0x6e1611);
constexpr Rgba glass = hex(0x0b0908);
constexpr Rgba lcd = hex(0xf6d88a);
constexpr Rgba felt = hex(0x6b1a1a);
constexpr Rgba transparent = {0, 0, 0, 0};
}  // namespace pal

}  // namespace mk::art
