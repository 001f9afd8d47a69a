#include "platform/midi/rtmidi_midi.h"

#include <jack/jack.h>
#include <unistd.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <chrono>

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

// The length of a channel or system common message from its status byte;
// 0 for what the app does not take (system exclusive, real time).
size_t message_length(unsigned char status) {
  if (status < 0x80) return 0;
  if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 2 : 3;
  return 0;
}

// Tries to reach a JACK server: a busy one (other clients coming and going)
// can refuse a single try.
constexpr int kJackProbeTries = 5;
constexpr int kJackProbeGapMs = 100;

// Whether a JACK server runs, asked quietly: without one, every RtMidi call
// on JACK would try to reach it again and print why it cannot.
// Whether the ALSA sequencer's device is there: without it RtMidi prints
// its own error on stderr before it throws, and our one line says it.
bool alsa_sequencer_present() { return access("/dev/snd/seq", R_OK | W_OK) == 0; }

bool jack_server_running() {
  jack_set_error_function([](const char*) {});
  jack_set_info_function([](const char*) {});
  for (int i = 0; i < kJackProbeTries; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(kJackProbeGapMs));
    jack_status_t status;
    jack_client_t* c = jack_client_open("maqamkeys probe", JackNoStartServer, &status);
    if (c) {
      jack_client_close(c);
      return true;
    }
  }
  return false;
}

}  // namespace

struct RtMidiBackend::Input {
  std::string name;
  std::unique_ptr<RtMidiIn> in;
};

RtMidiBackend::RtMidiBackend(const RtMidiSettings& settings, const Clock& clock)
    : settings_(settings), clock_(clock) {
  // Either system: the ALSA sequencer when it is there, else JACK.
  std::vector<MidiApi> apis = {settings_.api};
  if (settings_.api == MidiApi::automatic) apis = {MidiApi::alsa, MidiApi::jack};
  std::string reasons;
  for (MidiApi api : apis) {
    error_.clear();
    try {
      open(api);
      settings_.api = api;
      break;
    } catch (const RtMidiError& e) {
      reasons += (reasons.empty() ? "" : "; ") + e.getMessage();
      error_ = "MIDI is off: " + reasons;
      scanner_.reset();
      std::lock_guard<std::mutex> lock(out_mutex_);
      out_.reset();
    }
  }
  if (!error_.empty()) return;
  scan();
  watcher_ = std::thread([this] { watch(); });
}

void RtMidiBackend::open(MidiApi api) {
  if (api == MidiApi::alsa && !alsa_sequencer_present())
    throw RtMidiError("no ALSA sequencer (/dev/snd/seq)", RtMidiError::NO_DEVICES_FOUND);
  if (api == MidiApi::jack && !jack_server_running())
    throw RtMidiError("no JACK server is running", RtMidiError::NO_DEVICES_FOUND);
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
  std::lock_guard<std::mutex> lock(out_mutex_);
  out_ = std::move(out);
}

RtMidiBackend::~RtMidiBackend() {
  {
    std::lock_guard<std::mutex> lock(wake_mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
  std::vector<std::unique_ptr<Input>> inputs;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inputs.swap(inputs_);
  }
  inputs.clear();  // outside the lock, as in scan()
}

void RtMidiBackend::watch() {
  std::unique_lock<std::mutex> lock(wake_mutex_);
  while (!quit_) {
    wake_.wait_for(lock, std::chrono::milliseconds(std::max(10, settings_.scan_ms)));
    if (quit_) break;
    lock.unlock();
    scan();
    lock.lock();
  }
}

void RtMidiBackend::scan() {
  std::lock_guard<std::mutex> scanning(scan_mutex_);
  if (scanner_) {
    std::vector<std::string> names;
    try {
      unsigned n = scanner_->getPortCount();
      for (unsigned i = 0; i < n; ++i) names.push_back(scanner_->getPortName(i));
    } catch (const RtMidiError&) {
      names.clear();
    }
    for (unsigned i = 0; i < names.size(); ++i) {
      const std::string& name = names[i];
      if (name.empty() || name.rfind(settings_.client, 0) == 0) continue;  // our own ports
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (inputs_.size() >= kMaxInputs) break;
        bool known = std::any_of(inputs_.begin(), inputs_.end(),
                                 [&](const auto& in) { return in->name == name; });
        if (known) continue;
      }
      auto input = std::make_unique<Input>();
      input->name = name;
      try {
        input->in = std::make_unique<RtMidiIn>(rt_api(settings_.api), settings_.client + " in");
        bool failed = false;
        input->in->setErrorCallback(quiet_error, &failed);
        // Port numbers may have moved since the listing: find the name again.
        unsigned m = input->in->getPortCount(), at = m;
        for (unsigned j = 0; j < m && at == m; ++j)
          if (input->in->getPortName(j) == name) at = j;
        if (at == m || failed) continue;
        input->in->ignoreTypes(true, true, true);
        input->in->setCallback(&RtMidiBackend::on_message, this);
        input->in->openPort(at, "in " + std::to_string(i));
        input->in->setErrorCallback(quiet_error);
        if (failed) continue;  // tried again at the next scan
      } catch (const RtMidiError&) {
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      inputs_.push_back(std::move(input));
    }
    // A port that went away: its input closes, so that a controller plugged
    // in again under the same name is connected anew. Closed outside the
    // lock: closing waits for RtMidi's thread, which may be in push().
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
    gone.clear();
  }
  bool output_missing;
  {
    std::lock_guard<std::mutex> lock(out_mutex_);
    output_missing = settings_.output && !out_ && api_ != static_cast<int>(RtMidi::UNSPECIFIED);
  }
  if (output_missing) {
    try {
      open_output();
    } catch (const RtMidiError&) {
    }
  }
}

void RtMidiBackend::on_message(double, std::vector<unsigned char>* bytes, void* user) {
  if (!bytes || bytes->empty()) return;
  static_cast<RtMidiBackend*>(user)->push(bytes->data(), bytes->size());
}

void RtMidiBackend::push(const unsigned char* b, size_t n) {
  const double now = clock_.now_ms();
  // RtMidi hands over whole messages; a packet of several is split here.
  size_t i = 0;
  while (i < n) {
    size_t len = message_length(b[i]);
    if (len == 0 || i + len > n) break;
    MidiMessage m;
    for (size_t j = 0; j < len; ++j) m.bytes[j] = b[i + j];
    m.size = static_cast<uint8_t>(len);
    m.time_ms = now;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (pending_.size() >= kMaxPending) {
        dropped_.fetch_add(1);
        return;
      }
      pending_.push_back(m);
    }
    {
      std::lock_guard<std::mutex> lock(arrival_mutex_);
      if (on_arrival_) on_arrival_();
    }
    i += len;
  }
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
