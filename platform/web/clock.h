// Browser clock: the page's monotonic milliseconds (performance.now) and the
// local date of the browser.
#pragma once

#include <emscripten.h>

#include <ctime>

#include "platform/clock.h"

namespace mk::web {

class WebClock : public Clock {
 public:
  double now_ms() const override { return emscripten_get_now(); }
  DateTime date() const override {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }
};

}  // namespace mk::web
