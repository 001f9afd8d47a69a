// Headless clock: time moves only when the host says so (with the frames, or
// by an explicit wait), so every run is exact and repeatable.
#pragma once

#include <cmath>

#include "platform/clock.h"

namespace mk::headless {

class HeadlessClock : public Clock {
 public:
  double now_ms() const override { return std::floor(elapsed_ms_ + 1e-9); }
  DateTime date() const override { return date_; }

  void advance(double ms) {
    if (ms > 0) elapsed_ms_ += ms;
  }
  double elapsed_ms() const { return elapsed_ms_; }
  void set_date(const DateTime& d) { date_ = d; }

 private:
  double elapsed_ms_ = 0;
  DateTime date_{2026, 12, 22, 12, 0, 0};
};

}  // namespace mk::headless
