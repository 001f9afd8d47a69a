// Device services.
#pragma once

#include <string>

namespace mk {

class Device {
 public:
  virtual ~Device() = default;
  // Keeps the screen on (no power saving) while the app runs.
  virtual void keep_awake(bool on) = 0;
  // Whether the runtime reports a double tap as a separate button; the app
  // switches it off.
  virtual void set_double_tap_events(bool on) = 0;
  // Opens a web address in the system browser; false when it could not.
  virtual bool open_url(const std::string& url) = 0;
  // A random integer from 0 to n inclusive.
  virtual int random_int(int n) = 0;
  // Permissions by name ("android.permission.RECORD_AUDIO"...).
  virtual bool has_permission(const std::string& name) = 0;
  virtual void request_permission(const std::string& name) = 0;
  // "android", "ios" or "desktop": chooses store addresses and the like.
  virtual std::string os_name() const = 0;
};

}  // namespace mk
