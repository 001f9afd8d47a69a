// Headless MIDI: the scenario runner and tests put messages in as a
// controller would; what the app sends is kept in order. Obeys the MIDI
// contract (platform/midi.h) with the headless clock's times.
#pragma once

#include <deque>
#include <vector>

#include "platform/midi.h"

namespace mk::headless {

class HeadlessMidi : public Midi {
 public:
  // Messages waiting for receive(); beyond this they are dropped, as a real
  // backend's buffer would.
  static constexpr size_t kMaxPending = 4096;

  // A message from the controller; its time is the caller's clock reading.
  void put(const MidiMessage& m) {
    if (pending_.size() >= kMaxPending) {
      ++dropped_;
      return;
    }
    pending_.push_back(m);
    if (on_arrival_) on_arrival_();
  }

  void receive(std::vector<MidiMessage>& out) override {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }
  void send(const MidiMessage& m) override {
    if (output_) sent_.push_back(m);
  }
  bool output_open() const override { return output_; }
  long dropped() const override { return dropped_; }
  void set_on_arrival(std::function<void()> hook) override { on_arrival_ = std::move(hook); }

  void set_output_open(bool on) { output_ = on; }
  const std::vector<MidiMessage>& sent() const { return sent_; }
  std::vector<MidiMessage> take_sent() {
    std::vector<MidiMessage> s;
    s.swap(sent_);
    return s;
  }

 private:
  std::deque<MidiMessage> pending_;
  std::vector<MidiMessage> sent_;
  bool output_ = false;
  long dropped_ = 0;
  std::function<void()> on_arrival_;
};

}  // namespace mk::headless
