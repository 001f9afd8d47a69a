// Desktop device services: the screen saver held off while the app runs,
// web addresses opened in the system browser (xdg-open, the address passed
// as one argument, never through a shell, without waiting for it), random
// numbers, permissions (all granted on the desktop).
#pragma once

#include <random>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/device.h"

namespace mk::sdl {

// Starts `program` (looked up on PATH) with `args` as its arguments, without
// a shell and without waiting; the child's id, or -1 when it cannot start.
pid_t spawn_detached(const std::string& program, const std::vector<std::string>& args);
// Collects the children that ended (call now and then; never blocks).
void reap_children(std::vector<pid_t>& children);

class SdlDevice : public Device {
 public:
  // `opener` opens web addresses: "xdg-open" unless told otherwise.
  explicit SdlDevice(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
  ~SdlDevice() override;

  void keep_awake(bool on) override;
  void set_double_tap_events(bool on) override { double_tap_events_ = on; }
  bool open_url(const std::string& url) override;
  int random_int(int n) override;
  bool has_permission(const std::string&) override { return true; }
  void request_permission(const std::string&) override {}
  std::string os_name() const override { return "desktop"; }

  bool awake() const { return awake_; }
  // Reaps the opener processes that ended; the host calls it every frame.
  void update() { reap_children(children_); }

 private:
  std::string opener_;
  std::vector<pid_t> children_;
  std::mt19937_64 rng_{std::random_device{}()};
  bool awake_ = false;
  bool double_tap_events_ = true;
};

}  // namespace mk::sdl
