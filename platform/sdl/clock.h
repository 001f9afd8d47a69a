// The desktop clock: milliseconds of a steady clock since the app started,
// in whole milliseconds like the runtime's clock; the date from the local
// time zone. It counts its readings, so that the frame loop can tell a frame
// that depends on the time (host.h: frames at rest).
#pragma once

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/clock.h"

namespace mk::sdl {

class SdlClock : public Clock {
 public:
  double now_ms() const override {
    reads_.fetch_add(1, std::memory_order_relaxed);
    auto d = std::chrono::steady_clock::now() - start_;
    return std::floor(std::chrono::duration<double, std::milli>(d).count());
  }
  DateTime date() const override {
    reads_.fetch_add(1, std::memory_order_relaxed);
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }

  // How often the time or the date was read so far (any thread).
  unsigned long reads() const { return reads_.load(std::memory_order_relaxed); }

 private:
  mutable std::atomic<unsigned long> reads_{0};
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace mk::sdl
