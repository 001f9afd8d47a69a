// The resampling kernel: a voice's samples read at its playback rate with
// 4-point cubic Hermite (Catmull-Rom) interpolation. Positions and rates are
// 32.32 fixed point; the rate may glide by `dstep` per output frame. Values
// are floats or 16-bit integers (the caller's gains carry the 1/32768).
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace mk::resampler {

constexpr int64_t kOne = int64_t{1} << 32;  // 1.0 in 32.32 fixed point
constexpr float kFrac = 1.0f / 4294967296.0f;

inline float fraction(int64_t pos) { return static_cast<float>(static_cast<uint32_t>(pos)) * kFrac; }

// Through x0..x1 at t in [0, 1).
inline float hermite(float xm1, float x0, float x1, float x2, float t) {
  float c1 = 0.5f * (x1 - xm1);
  float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
  float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
  return ((c3 * t + c2) * t + c1) * t + x0;
}

#if defined(__SSE2__)
// The four taps x[idx-1 .. idx+2] of one frame as a vector.
inline __m128 taps(const float* p) { return _mm_loadu_ps(p); }
inline __m128 taps(const int16_t* p) {
  __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
}
#endif

// Mixes k frames of a mono sample into `mono`, each times its gain g[i],
// reading x[idx-1 .. idx+2] for every frame without bounds checks (the
// caller made sure they hold).
template <typename T>
void mono_run(const T* d, int64_t& pos, int64_t& step, int64_t dstep, const float* g, float* mono,
              int k) {
  int i = 0;
#if defined(__SSE2__)
  // Four frames at a time: each frame's taps are one load; a transpose
  // turns them into tap vectors.
  const __m128 half = _mm_set1_ps(0.5f), one_half = _mm_set1_ps(1.5f);
  const __m128 two = _mm_set1_ps(2.0f), two_half = _mm_set1_ps(2.5f);
  const __m128 frac = _mm_set1_ps(1.0f / 16777216.0f);
  for (; i + 4 <= k; i += 4) {
    int64_t p0 = pos, p1 = p0 + step, p2 = p1 + step + dstep, p3 = p2 + step + 2 * dstep;
    pos = p3 + step + 3 * dstep;
    step += 4 * dstep;
    __m128 a = taps(d + (p0 >> 32) - 1);
    __m128 b = taps(d + (p1 >> 32) - 1);
    __m128 c = taps(d + (p2 >> 32) - 1);
    __m128 e = taps(d + (p3 >> 32) - 1);
    _MM_TRANSPOSE4_PS(a, b, c, e);  // a = x[-1], b = x[0], c = x[1], e = x[2]
    __m128i fi = _mm_set_epi32(static_cast<int>(static_cast<uint32_t>(p3) >> 8),
                               static_cast<int>(static_cast<uint32_t>(p2) >> 8),
                               static_cast<int>(static_cast<uint32_t>(p1) >> 8),
                               static_cast<int>(static_cast<uint32_t>(p0) >> 8));
    __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(fi), frac);
    __m128 c1 = _mm_mul_ps(half, _mm_sub_ps(c, a));
    __m128 c2 = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(a, _mm_mul_ps(two_half, b)), _mm_mul_ps(two, c)),
                           _mm_mul_ps(half, e));
    __m128 c3 = _mm_add_ps(_mm_mul_ps(half, _mm_sub_ps(e, a)), _mm_mul_ps(one_half, _mm_sub_ps(b, c)));
    __m128 y = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(c3, t), c2), t), c1), t), b);
    _mm_storeu_ps(mono + i, _mm_add_ps(_mm_loadu_ps(mono + i), _mm_mul_ps(y, _mm_loadu_ps(g + i))));
  }
#endif
  for (; i < k; ++i) {
    const T* p = d + (pos >> 32) - 1;
    mono[i] += hermite(p[0], p[1], p[2], p[3], fraction(pos)) * g[i];
    pos += step;
    step += dstep;
  }
}

// The same for a stereo sample, into interleaved `out`.
template <typename T>
void stereo_run(const T* d, int64_t& pos, int64_t& step, int64_t dstep, const float* g, float* out,
                int k) {
  for (int i = 0; i < k; ++i) {
    const T* p = d + 2 * ((pos >> 32) - 1);
    float t = fraction(pos);
    out[2 * i] += hermite(p[0], p[2], p[4], p[6], t) * g[i];
    out[2 * i + 1] += hermite(p[1], p[3], p[5], p[7], t) * g[i];
    pos += step;
    step += dstep;
  }
}

}  // namespace mk::resampler
