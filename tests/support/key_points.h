// Points on the 25 keys in layout units, inside every keyboard's sounding
// area (the main keyboard's and the notation keyboard's exclusive bounds):
// white keys low on the key, black keys in their band.
#pragma once

#include "core/keyboard.h"

namespace mk::test {

constexpr float kWhiteKeyY = 650, kBlackKeyY = 500;

// The middle of white key k (0..14) and of black key 15 + j (j 0..9).
constexpr float white_key_x(int k) { return 3 + kWhiteKeyWidth * static_cast<float>(k) + 42; }
constexpr float black_key_x(int j) { return kBlackLeft[j] + 37; }

struct KeyPoint {
  float x, y;
};
// A point on key k (0..24).
constexpr KeyPoint key_point(int k) {
  return k < 15 ? KeyPoint{white_key_x(k), kWhiteKeyY} : KeyPoint{black_key_x(k - 15), kBlackKeyY};
}

}  // namespace mk::test
