// Browser device services (js/device.js): the screen kept awake through the
// Wake Lock API, links opened in a new tab, the platform told by the user
// agent. The microphone permission is the browser's: asked for by the
// recorder when it starts.
#pragma once

#include <random>

#include "platform/device.h"

namespace mk::web {

class WebDevice : public Device {
 public:
  WebDevice();
  void keep_awake(bool on) override;
  void set_double_tap_events(bool) override {}
  bool open_url(const std::string& url) override;
  int random_int(int n) override;
  bool has_permission(const std::string& name) override;
  void request_permission(const std::string&) override {}
  std::string os_name() const override;

 private:
  std::mt19937 rng_;
};

}  // namespace mk::web
