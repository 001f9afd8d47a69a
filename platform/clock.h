// Clock and date.
#pragma once

namespace mk {

struct DateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary origin; never decreases. The app reads it
  // as the runtime's millisecond clock (current_time).
  virtual double now_ms() const = 0;
  // The current local date and time.
  virtual DateTime date() const = 0;
};

}  // namespace mk
