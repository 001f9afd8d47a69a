// Headless device, recorder and share sheet: they keep what they were asked
// and answer deterministically.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/recorder.h"
#include "platform/share.h"
#include "platform/storage.h"

namespace mk::headless {

// Each request is noted in a public field, which the host reads, or sets beforehand to choose the
// answers.
class HeadlessDevice : public Device {
 public:
  void keep_awake(bool on) override { awake = on; }
  void set_double_tap_events(bool on) override { double_tap_events = on; }
  bool open_url(const std::string& url) override {
    opened_urls.push_back(url);
    return true;
  }
  // A fixed-seed generator, so runs repeat exactly.
  int random_int(int n) override {
    // The state advances on every call, even when n is 0 or less, so the sequence depends on the
    // number of calls made. The shift keeps the upper 31 bits, and the remainder by n + 1 makes n
    // itself reachable: n = 3 gives 0 to 3.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return n <= 0 ? 0 : static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(n + 1));
  }
  bool has_permission(const std::string& name) override;
  // Only notes the name. has_permission keeps its answer until the host adds the name to
  // `granted`.
  void request_permission(const std::string& name) override { requested.push_back(name); }
  std::string os_name() const override { return os; }

  bool awake = false;
  bool double_tap_events = true;
  std::vector<std::string> opened_urls;
  std::vector<std::string> requested;
  std::vector<std::string> granted;  // permissions granted; "*" grants all
  std::string os = "android";
  std::uint64_t seed = 42;
};

// Holds no audio, only two paths: a non-empty recording_path or playing_path is what recording()
// and playing() report. Playback has no length, so playing() stays true until stop_playback. The
// storage is held by reference and must outlive the recorder.
class HeadlessRecorder : public Recorder {
 public:
  explicit HeadlessRecorder(Storage& storage) : storage_(storage) {}
  std::string folder() const override { return ""; }
  bool has_microphone_permission() override { return mic_permission; }
  bool has_microphone() override { return microphone; }
  // Leaves mic_permission alone; the host decides whether and when it is granted.
  void request_microphone_permission() override { mic_requested = true; }
  bool start(const std::string& path) override;
  void stop() override;
  bool recording() const override { return !recording_path.empty(); }
  bool play(const std::string& path) override;
  void stop_playback() override { playing_path.clear(); }
  bool playing() const override { return !playing_path.empty(); }

  bool mic_permission = true;
  bool microphone = true;  // false: a device without one
  bool mic_requested = false;
  std::string recording_path, playing_path;

 private:
  Storage& storage_;
};

// Every share succeeds and is kept in call order.
class HeadlessShare : public Share {
 public:
  bool can_share(const std::string&) override { return true; }
  bool has_storage_permission() override { return storage_permission; }
  // Granted at once, unlike the microphone request, which is only noted.
  void request_storage_permission() override { storage_permission = true; }
  bool share(const std::string& path, const std::string& title, const std::string& text,
             const std::string& mime_type) override {
    shared.push_back({path, title, text, mime_type});
    return true;
  }
  struct Shared {
    std::string path, title, text, mime_type;
  };
  std::vector<Shared> shared;
  bool storage_permission = true;
};

}  // namespace mk::headless
