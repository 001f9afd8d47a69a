#include "platform/midi/rtmidi_midi.h"

#include <jack/jack.h>
#include <unistd.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <chrono>

#include "platform/midi/midi_stream.h"

namespace mk {

namespace {

RtMidi::Api rt_api(MidiApi api) {
  switch (api) {
    case MidiApi::alsa: return RtMidi::LINUX_ALSA;
    case MidiApi::jack: return RtMidi::UNIX_JACK;
    case MidiApi::automatic: break;
  }
  return RtMidi::UNSPECIFIED;
}

// RtMidi reports problems through this instead of throwing; `failed`, when
// given, learns that the call in progress failed.
void quiet_error(RtMidiError::Type type, const std::string&, void* failed) {
  if (failed && type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) *static_cast<bool*>(failed) = true;
}

// Whether the ALSA sequencer's device is there: without it RtMidi prints
// its own error on stderr before it throws, and our one line says it.
bool alsa_sequencer_present() { return access("/dev/snd/seq", R_OK | W_OK) == 0; }

// Messages one packet holds at most: RtMidi hands over one event (up to 3
// bytes of a channel message); a longer packet is split into several.
constexpr size_t kMaxPacketMessages = 64;

}  // namespace

struct RtMidiBackend::Input {
  RtMidiBackend* owner = nullptr;
  int source = 0;
  std::string name;
  MidiStream stream;  // RtMidi's thread for this input only
  std::unique_ptr<RtMidiIn> in;
};

RtMidiBackend::RtMidiBackend(const RtMidiSettings& settings, const Clock& clock)
    : settings_(settings), clock_(clock) {
  watcher_ = std::thread([this] { watch(); });
}

RtMidiBackend::~RtMidiBackend() {
  {
    std::lock_guard<std::mutex> lock(wake_mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
  std::lock_guard<std::mutex> scanning(scan_mutex_);
  std::vector<std::unique_ptr<Input>> inputs;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inputs.swap(inputs_);
  }
  inputs.clear();  // outside the lock: closing waits for RtMidi's thread, which may be in push()
  scanner_.reset();
  {
    std::lock_guard<std::mutex> lock(out_mutex_);
    out_.reset();
  }
  if (jack_) jack_client_close(jack_);
}

// ---- the watcher ----

void RtMidiBackend::watch() {
  std::unique_lock<std::mutex> lock(wake_mutex_);
  while (!quit_) {
    lock.unlock();
    scan();
    lock.lock();
    wake_.wait_for(lock, std::chrono::milliseconds(std::max(10, settings_.scan_ms)), [this] { return quit_ || woken_; });
    woken_ = false;
  }
}

void RtMidiBackend::wake() {
  {
    std::lock_guard<std::mutex> lock(wake_mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

void RtMidiBackend::scan() {
  std::lock_guard<std::mutex> scanning(scan_mutex_);
  step();
}

void RtMidiBackend::step() {
  if (api_ == static_cast<int>(RtMidi::UNSPECIFIED)) {
    try_open();
    if (api_ == static_cast<int>(RtMidi::UNSPECIFIED)) return;
  }
  if (system_gone()) {
    close_system(open_api_.load() == static_cast<int>(MidiApi::jack) ? "the JACK server went away"
                                                                     : "the ALSA sequencer went away");
    return;
  }
  scan_ports();
  bool output_missing;
  {
    std::lock_guard<std::mutex> lock(out_mutex_);
    output_missing = settings_.output && !out_;
  }
  if (output_missing) {
    try {
      open_output();
    } catch (const RtMidiError&) {
    }
  }
}

void RtMidiBackend::try_open() {
  // Either system: the ALSA sequencer when it is there, else JACK.
  std::vector<MidiApi> apis = {settings_.api};
  if (settings_.api == MidiApi::automatic) apis = {MidiApi::alsa, MidiApi::jack};
  std::string reasons;
  for (MidiApi api : apis) {
    try {
      open(api);
      open_api_ = static_cast<int>(api);
      set_state(State::open, "");
      return;
    } catch (const RtMidiError& e) {
      reasons += (reasons.empty() ? "" : "; ") + e.getMessage();
      scanner_.reset();
      {
        std::lock_guard<std::mutex> lock(out_mutex_);
        out_.reset();
      }
      if (jack_) jack_client_close(jack_);
      jack_ = nullptr;
      api_ = static_cast<int>(RtMidi::UNSPECIFIED);
    }
  }
  set_state(State::off, "MIDI is off: " + reasons);
}

void RtMidiBackend::open(MidiApi api) {
  if (api == MidiApi::alsa && !alsa_sequencer_present())
    throw RtMidiError("no ALSA sequencer (/dev/snd/seq)", RtMidiError::NO_DEVICES_FOUND);
  if (api == MidiApi::jack) {
    // A client of our own asks once whether a server runs (without one,
    // every RtMidi call on JACK would try to reach it again and print why it
    // cannot), then hears of ports coming and going and of the server's end.
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    jack_status_t status;
    jack_ = jack_client_open((settings_.client + " watch").c_str(), JackNoStartServer, &status);
    if (!jack_) throw RtMidiError("no JACK server is running", RtMidiError::NO_DEVICES_FOUND);
    jack_gone_ = false;
    jack_on_shutdown(
        jack_,
        [](void* self) {
          static_cast<RtMidiBackend*>(self)->jack_gone_ = true;
          static_cast<RtMidiBackend*>(self)->wake();
        },
        this);
    jack_set_port_registration_callback(
        jack_,
        [](jack_port_id_t, int, void* self) { static_cast<RtMidiBackend*>(self)->wake(); },
        this);
    if (jack_activate(jack_) != 0) throw RtMidiError("the JACK server refused a client", RtMidiError::DRIVER_ERROR);
  }
  if (settings_.input) {
    scanner_ = std::make_unique<RtMidiIn>(rt_api(api), settings_.client + " scan");
    scanner_->setErrorCallback(quiet_error);
  }
  api_ = static_cast<int>(rt_api(api));
  if (settings_.output) open_output();
}

void RtMidiBackend::open_output() {
  auto out = std::make_unique<RtMidiOut>(static_cast<RtMidi::Api>(api_), settings_.client);
  bool failed = false;
  out->setErrorCallback(quiet_error, &failed);
  out->openVirtualPort("out");
  out->setErrorCallback(quiet_error);
  if (failed) return;  // the next scan tries again (a busy JACK server)
  {
    std::lock_guard<std::mutex> lock(out_mutex_);
    out_ = std::move(out);
  }
  changed();
}

bool RtMidiBackend::system_gone() const {
  if (api_ == static_cast<int>(RtMidi::UNIX_JACK)) return jack_gone_.load();
  if (api_ == static_cast<int>(RtMidi::LINUX_ALSA)) return !alsa_sequencer_present();
  return false;
}

void RtMidiBackend::close_system(const std::string& why) {
  std::vector<std::unique_ptr<Input>> inputs;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inputs.swap(inputs_);
  }
  close_inputs(std::move(inputs));
  scanner_.reset();
  {
    std::lock_guard<std::mutex> lock(out_mutex_);
    out_.reset();
  }
  if (jack_) jack_client_close(jack_);
  jack_ = nullptr;
  api_ = static_cast<int>(RtMidi::UNSPECIFIED);
  open_api_ = static_cast<int>(MidiApi::automatic);
  set_state(State::off, "MIDI is off: " + why);
}

void RtMidiBackend::close_inputs(std::vector<std::unique_ptr<Input>> inputs) {
  for (auto& input : inputs) {
    const int source = input->source;
    input.reset();  // closing waits for RtMidi's thread: its last message is in
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_.push_back(midi::gone(source, clock_.now_ms()));  // never dropped
    }
    arrived();
  }
  if (!inputs.empty()) changed();
}

void RtMidiBackend::scan_ports() {
  if (!scanner_) return;
  std::vector<std::string> names;
  try {
    unsigned n = scanner_->getPortCount();
    for (unsigned i = 0; i < n; ++i) names.push_back(scanner_->getPortName(i));
  } catch (const RtMidiError&) {
    names.clear();
  }
  bool opened = false;
  for (unsigned i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name.empty() || name.rfind(settings_.client, 0) == 0) continue;  // our own ports
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (inputs_.size() >= kMaxInputs) break;
      bool known = std::any_of(inputs_.begin(), inputs_.end(), [&](const auto& in) { return in->name == name; });
      if (known) continue;
    }
    auto input = std::make_unique<Input>();
    input->owner = this;
    input->source = next_source_++;
    input->name = name;
    try {
      input->in = std::make_unique<RtMidiIn>(static_cast<RtMidi::Api>(api_), settings_.client + " in");
      bool failed = false;
      input->in->setErrorCallback(quiet_error, &failed);
      // Port numbers may have moved since the listing: find the name again.
      unsigned m = input->in->getPortCount(), at = m;
      for (unsigned j = 0; j < m && at == m; ++j)
        if (input->in->getPortName(j) == name) at = j;
      if (at == m || failed) continue;
      input->in->ignoreTypes(true, true, true);
      input->in->setCallback(&RtMidiBackend::on_message, input.get());
      input->in->openPort(at, "in " + std::to_string(i));
      input->in->setErrorCallback(quiet_error);
      if (failed) continue;  // tried again at the next scan
    } catch (const RtMidiError&) {
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    inputs_.push_back(std::move(input));
    opened = true;
  }
  // A port that went away: its input closes (so that a controller plugged
  // in again under the same name is connected anew) and its notes are let
  // go. Closed outside the lock: closing waits for RtMidi's thread, which
  // may be in push().
  std::vector<std::unique_ptr<Input>> gone;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = inputs_.begin(); it != inputs_.end();) {
      if (std::find(names.begin(), names.end(), (*it)->name) == names.end()) {
        gone.push_back(std::move(*it));
        it = inputs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  close_inputs(std::move(gone));
  if (opened) changed();
}

// ---- state ----

void RtMidiBackend::set_state(State s, const std::string& error) {
  {
    std::lock_guard<std::mutex> lock(state_mutex_);
    if (state_ == s && error_ == error) return;
    state_ = s;
    error_ = error;
    ++changes_;
  }
  state_changed_.notify_all();
}

void RtMidiBackend::changed() {
  {
    std::lock_guard<std::mutex> lock(state_mutex_);
    ++changes_;
  }
  state_changed_.notify_all();
}

RtMidiBackend::State RtMidiBackend::state() const {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return state_;
}

MidiApi RtMidiBackend::api() const { return static_cast<MidiApi>(open_api_.load()); }

std::string RtMidiBackend::error() const {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return error_;
}

long RtMidiBackend::changes() const {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return changes_;
}

bool RtMidiBackend::wait_change(long seen, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(state_mutex_);
  return state_changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return changes_ > seen; });
}

// ---- messages ----

void RtMidiBackend::on_message(double, std::vector<unsigned char>* bytes, void* user) {
  if (!bytes || bytes->empty()) return;
  auto* input = static_cast<Input*>(user);
  input->owner->push(*input, bytes->data(), bytes->size());
}

void RtMidiBackend::push(Input& input, const unsigned char* b, size_t n) {
  const double now = clock_.now_ms();
  MidiMessage got[kMaxPacketMessages];
  size_t count = 0;
  bool any = false;
  auto flush = [&] {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < count; ++i) {
      if (pending_.size() >= kMaxPending) {
        dropped_.fetch_add(static_cast<long>(count - i));
        break;
      }
      pending_.push_back(got[i]);
      any = true;
    }
    count = 0;
  };
  const long refused = input.stream.refused();
  input.stream.feed(b, n, [&](const MidiMessage& m) {
    got[count] = m;
    got[count].time_ms = now;
    got[count].source = input.source;
    if (++count == kMaxPacketMessages) flush();
  });
  flush();
  refused_.fetch_add(input.stream.refused() - refused);
  if (any) arrived();
}

void RtMidiBackend::arrived() {
  std::lock_guard<std::mutex> lock(arrival_mutex_);
  if (on_arrival_) on_arrival_();
}

bool RtMidiBackend::output_open() const {
  std::lock_guard<std::mutex> lock(out_mutex_);
  return out_ != nullptr;
}

void RtMidiBackend::set_on_arrival(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(arrival_mutex_);
  on_arrival_ = std::move(hook);
}

void RtMidiBackend::receive(std::vector<MidiMessage>& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

void RtMidiBackend::send(const MidiMessage& m) {
  if (!m.size) return;
  std::vector<unsigned char> bytes(m.bytes.begin(), m.bytes.begin() + m.size);
  std::lock_guard<std::mutex> lock(out_mutex_);
  try {
    if (out_) out_->sendMessage(&bytes);
  } catch (const RtMidiError&) {
  }
}

std::vector<std::string> RtMidiBackend::inputs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> names;
  for (const auto& i : inputs_) names.push_back(i->name);
  return names;
}

}  // namespace mk
